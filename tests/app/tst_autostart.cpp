#include <app/desktop/autostart.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;
using orvika::app::Autostart;

// Starting with the desktop session: the XDG autostart entry that the option makes and removes,
// as the desktop's own validator judges it.
class AutostartTest final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    QString folder() const { return m_home.filePath(u"config/autostart"_s); }

    static QByteArray execLine(const QString& path)
    {
        QFile entry(path);
        if (!entry.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray& line : entry.readAll().split('\n')) {
            if (line.startsWith("Exec="))
                return line;
        }
        return {};
    }

private slots:
    void initTestCase() { QVERIFY(m_home.isValid()); }

    void entry_isMadeAndRemovedWithTheOption_andValid_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QByteArray>("exec");
        QTest::newRow("a plain path") << u"/usr/bin/orvika"_s << QByteArray("Exec=/usr/bin/orvika");
        // Reserved characters are quoted, the quoting's escapes doubled as every string value's.
        QTest::newRow("blanks, a quote and a dollar")
            << u"/home/ann/my apps/\"o\"$rvika"_s << QByteArray(R"(Exec="/home/ann/my apps/\\"o\\"\\$rvika")");
        QTest::newRow("a percent sign is no field code")
            << u"/opt/100%/orvika"_s << QByteArray("Exec=/opt/100%%/orvika");
        QTest::newRow("a backslash") << u"/opt/a\\b/orvika"_s << QByteArray(R"(Exec="/opt/a\\\\b/orvika")");
    }

    void entry_isMadeAndRemovedWithTheOption_andValid()
    {
        QFETCH(QString, program);
        const Autostart autostart(program, u"org.orvika.Orvika"_s, folder());
        QCOMPARE(autostart.entryPath(), folder() + u"/org.orvika.Orvika.desktop"_s);
        QVERIFY(!autostart.isOn());

        // The folder is made when the user has none yet.
        autostart.setOn(true);
        QVERIFY(autostart.isOn());
        QTEST(execLine(autostart.entryPath()), "exec");
        const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
        QVERIFY2(!validator.isEmpty(), "desktop-file-validate (Debian: desktop-file-utils) is missing");
        QProcess validate;
        validate.start(validator, {autostart.entryPath()});
        QVERIFY(validate.waitForFinished());
        const QByteArray said = validate.readAllStandardOutput() + validate.readAllStandardError();
        QVERIFY2(validate.exitCode() == 0 && said.isEmpty(), said.constData());

        // Made again, it is replaced, not doubled; removed, it is gone, and removing it again is no error.
        autostart.setOn(true);
        autostart.setOn(false);
        QVERIFY(!autostart.isOn());
        QVERIFY(!QFile::exists(autostart.entryPath()));
        autostart.setOn(false);
    }

    void anEntryThatCannotBeWritten_isAnError()
    {
        // The autostart folder is a file: nothing can go into it.
        QFile blocker(m_home.filePath(u"blocked"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const Autostart autostart(u"/usr/bin/orvika"_s, u"org.orvika.Orvika"_s, blocker.fileName());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, autostart.setOn(true));
        QVERIFY(!autostart.isOn());
    }
};

QTEST_GUILESS_MAIN(AutostartTest)
#include "tst_autostart.moc"
