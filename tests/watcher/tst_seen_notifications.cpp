/*
 * Feeds numbered links to one SeenNotifications object, then opens a second on the same file and
 * counts which links it still knows. The file must stay within the profile's size limit, and the
 * remembered links must form an unbroken run ending at the highest number. The data rows decide
 * whether the count or the file size cuts the list short.
 */
#include <browser/profile_file_notes.h>
#include <browser/profile_json_file.h>
#include <watcher/seen_notifications.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using orvika::browser::ProfileFileNotes;
using orvika::watcher::SeenNotifications;

namespace {

// An address about `length` characters long, as a site's long links are.
QUrl job(int number, int length)
{
    const QString address = u"https://orvika.example/job/%1?"_s.arg(number);
    // The padding absorbs the number's digits, so `length` must exceed the bare address: job 0 at
    // length 40 has 29 characters and gets 11 more.
    return QUrl(address + QString(length - address.size(), u'q'));
}

} // namespace

class SeenNotificationsTest final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    void list_keepsTheNewest_asManyAsTheNextStartReads_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("kept"); // -1: as many as fit
        QTest::newRow("short links: the count is the limit") << 2100 << 40 << int(SeenNotifications::kCapacity);
        QTest::newRow("long links: the size is the limit") << 1600 << 750 << -1;
        QTest::newRow("a few very long links") << 12 << 200'000 << -1;
    }

    void list_keepsTheNewest_asManyAsTheNextStartReads()
    {
        QFETCH(int, count);
        QFETCH(int, length);
        QFETCH(int, kept);
        const QString path = m_folder.filePath(QString::fromUtf8(QTest::currentDataTag()) + u".json"_s);
        {
            // Lives only in this block, so the second object below can know no more than the file
            // holds.
            SeenNotifications seen(path);
            // Learnt a page at a time, as the watcher learns them.
            for (int first = 0; first < count; first += 20) {
                QList<QUrl> page;
                for (int number = first; number < std::min(first + 20, count); ++number)
                    page.append(job(number, length));
                seen.markSeen(page);
            }
        }
        const qint64 size = QFileInfo(path).size();
        QVERIFY2(size <= orvika::browser::kProfileJsonFileLimit, QByteArray::number(size).constData());
        // The slack is two links and 1024 bytes: at length 750 the file must be larger than the
        // limit less 2524 bytes.
        if (kept < 0) {
            // Dropped by size, the oldest first, and no more than they had to be.
            QVERIFY(size > orvika::browser::kProfileJsonFileLimit - 2 * length - 1024);
        }

        ProfileFileNotes notes;
        const SeenNotifications reread(path, &notes);
        QCOMPARE(notes.text(), QString());
        int remembered = 0;
        for (int number = 0; number < count; ++number)
            remembered += reread.contains(job(number, length)) ? 1 : 0;
        if (kept >= 0)
            QCOMPARE(remembered, kept);
        // Without this, nothing remembered would leave the loop below with no rounds, and the row
        // would pass.
        QVERIFY(remembered > 0);
        // The newest ones, in a row.
        for (int number = count - remembered; number < count; ++number)
            QVERIFY2(reread.contains(job(number, length)), QByteArray::number(number).constData());
    }
};

QTEST_GUILESS_MAIN(SeenNotificationsTest)
#include "tst_seen_notifications.moc"
