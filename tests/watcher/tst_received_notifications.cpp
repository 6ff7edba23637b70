#include <watcher/received_notifications.h>

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using orvika::watcher::NotificationLink;
using orvika::watcher::ReceivedNotification;
using orvika::watcher::ReceivedNotifications;
using Reading = ReceivedNotifications::Reading;

namespace {

QUrl job(int number)
{
    return QUrl(u"https://orvika.example/job/%1"_s.arg(number));
}

NotificationLink link(int number)
{
    return {job(number), u"Заказ %1"_s.arg(number)};
}

QList<QUrl> addresses(const ReceivedNotifications& received)
{
    QList<QUrl> all;
    for (const ReceivedNotification& item : received.all())
        all.append(item.address);
    return all;
}

const QDateTime kMonday(QDate(2026, 12, 14), QTime(9, 30, 15, 250), Qt::UTC);
const QDateTime kTuesday(QDate(2026, 12, 15), QTime(18, 5), Qt::UTC);

} // namespace

class ReceivedNotificationsTest final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    QString filePath() const { return m_folder.filePath(u"received.json"_s); }

    void writeFile(const QByteArray& bytes)
    {
        QFile file(filePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

private slots:
    void cleanup() { QFile::remove(filePath()); }

    void learnt_comeNewestFirst_andKnownOnesKeepTheirPlaceAndFirstSight()
    {
        ReceivedNotifications received;
        QSignalSpy changed(&received, &ReceivedNotifications::changed);
        received.learn({link(1), link(2)}, Reading::Unread, kMonday);
        received.learn({link(3), link(1), link(3)}, Reading::Unread, kTuesday);
        QCOMPARE(addresses(received), (QList<QUrl>{job(3), job(1), job(2)}));
        QCOMPARE(received.all().at(0).firstSeen, kTuesday);
        QCOMPARE(received.all().at(1).firstSeen, kMonday);
        QCOMPARE(received.all().at(1).text, u"Заказ 1"_s);
        QCOMPARE(changed.size(), 2);

        received.learn({link(2)});
        QCOMPARE(changed.size(), 2); // nothing new, nothing to tell
    }

    void openedOnes_andThoseOnTheNotificationPage_countAsRead()
    {
        ReceivedNotifications received;
        received.learn({link(1), link(2), link(3)});
        QCOMPARE(received.unreadCount(), 3);
        received.markRead({job(2), job(9)});
        QCOMPARE(received.unreadCount(), 2);
        QVERIFY(received.all().at(1).read);

        // The notification page in front of the user lists one known and one new notification.
        received.learn({link(4), link(1)}, Reading::InFrontOf);
        QCOMPARE(addresses(received), (QList<QUrl>{job(4), job(1), job(2), job(3)}));
        QCOMPARE(received.unreadCount(), 1);
        QVERIFY(!received.all().at(3).read);
    }

    void list_keepsTheNewestFifty_readOnesGivingWayFirst()
    {
        ReceivedNotifications received;
        for (int number = 1; number <= 60; ++number)
            received.learn({link(number)});
        QCOMPARE(received.all().size(), ReceivedNotifications::kCapacity);
        QCOMPARE(received.all().constFirst().address, job(60));
        QCOMPARE(received.all().constLast().address, job(11));
        QCOMPARE(received.unreadCount(), 50);

        // Many at once, read (a watched list's items that the words skipped): they never push
        // out what still waits for the user.
        QList<NotificationLink> skipped;
        for (int number = 100; number < 170; ++number)
            skipped.append(link(number));
        received.learn(skipped, Reading::InFrontOf);
        QCOMPARE(received.all().size(), ReceivedNotifications::kCapacity);
        QCOMPARE(received.unreadCount(), 50);
        QCOMPARE(received.all().constFirst().address, job(60));

        // Once read, even the newest of them goes before an older unread one.
        received.markRead({job(60), job(11)});
        received.learn({link(200), link(201)});
        QCOMPARE(received.all().size(), ReceivedNotifications::kCapacity);
        QCOMPARE(received.all().at(2).address, job(59));
        QCOMPARE(received.all().constLast().address, job(12));
        QCOMPARE(received.unreadCount(), 50);
    }

    void longTextsAreCut_andTooLongAddressesAreNotKept_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QUrl>("address");
        QTest::addColumn<QString>("kept"); // the text kept; empty: the notification is not kept

        const QUrl ordinary = job(1);
        QTest::newRow("200 characters stay whole") << QString(200, u'я') << ordinary << QString(200, u'я');
        QTest::newRow("201 characters keep 199 and an ellipsis")
            << QString(201, u'я') << ordinary << QString(QString(199, u'я') + u'…');
        const QString clef = u"\U0001D11E"_s; // two UTF-16 units
        QTest::newRow("a pair of surrogates counts as one character")
            << QString(QString(198, u'я') + clef + clef) << ordinary << QString(QString(198, u'я') + clef + clef);
        const QString face = u"\U0001F600"_s;
        QTest::newRow("201 emoji keep the first 199, each whole, and an ellipsis")
            << face.repeated(201) << ordinary << QString(face.repeated(199) + u'…');
        const QString base = u"https://orvika.example/job/?q="_s;
        const QUrl longest(base + QString(2048 - base.size(), u'x'));
        QTest::newRow("an address of 2048 characters is kept") << u"длинный"_s << longest << u"длинный"_s;
        const QUrl tooLong(base + QString(2049 - base.size(), u'x'));
        QTest::newRow("an address of 2049 characters is not") << u"длинный"_s << tooLong << QString();
        const QUrl encoded(base + QString(683, u'я')); // each letter takes six characters encoded
        QTest::newRow("the address is measured encoded") << u"длинный"_s << encoded << QString();
    }

    void longTextsAreCut_andTooLongAddressesAreNotKept()
    {
        QFETCH(QString, text);
        QFETCH(QUrl, address);
        QFETCH(QString, kept);
        {
            ReceivedNotifications received(filePath());
            received.learn({{address, text}});
            QCOMPARE(received.all().size(), kept.isEmpty() ? 0 : 1);
            if (kept.isEmpty())
                return;
            QCOMPARE(received.all().constFirst().text, kept);
        }
        const ReceivedNotifications reread(filePath());
        QCOMPARE(reread.all().size(), 1);
        QCOMPARE(reread.all().constFirst().address, address);
    }

    void list_survivesARestart_inAFileForTheUserAlone()
    {
        QList<ReceivedNotification> before;
        {
            ReceivedNotifications received(filePath());
            received.learn({link(1), {job(2), u"Q&A <b>\n\"ответ\""_s}}, Reading::Unread, kMonday);
            received.learn({link(3)}, Reading::InFrontOf, kTuesday);
            received.markRead({job(2)});
            before = received.all();
        }
        const ReceivedNotifications received(filePath());
        QCOMPARE(received.all(), before);
        QCOMPARE(received.unreadCount(), 1);
#ifndef Q_OS_WIN
        const QFileDevice::Permissions granted = QFileInfo(filePath()).permissions()
            & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        QCOMPARE(int(granted), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
#endif
    }

    void damagedFile_readsAsEmpty_andIsReplacedAtTheNextChange_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("kept");

        const QByteArray sound = "{\"address\": \"https://orvika.example/job/1\", \"text\": \"Заказ 1\","
                                 " \"firstSeen\": \"2026-12-14T09:30:15.250Z\", \"read\": false}";
        QTest::newRow("not JSON") << QByteArray("\x00\xff garbage", 10) << 0;
        QTest::newRow("cut off in the middle") << QByteArray("{\"received\": [" + sound.first(40)) << 0;
        QTest::newRow("another shape") << QByteArray("{\"received\": {\"address\": \"x\"}}") << 0;
        QTest::newRow("an array at the top") << QByteArray("[" + sound + "]") << 0;
        QTest::newRow("entries without an address, or with a broken one, among a sound one") << QByteArray(
            "{\"received\": [17, {\"text\": \"без адреса\"}, {\"address\": \"http://[::1\"}, " + sound + "]}")
                                                                                             << 1;
    }

    void damagedFile_readsAsEmpty_andIsReplacedAtTheNextChange()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, kept);
        writeFile(content);
        {
            ReceivedNotifications received(filePath());
            QCOMPARE(received.all().size(), kept);
            received.learn({link(2)});
        }
        const ReceivedNotifications reread(filePath());
        QCOMPARE(reread.all().size(), kept + 1);
        QCOMPARE(reread.all().constFirst().address, job(2));
    }
};

QTEST_GUILESS_MAIN(ReceivedNotificationsTest)
#include "tst_received_notifications.moc"
