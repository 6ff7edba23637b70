/*
 * Drives QuietHours through a clock held in the test, so that hours and days pass by assignment
 * and the end of a quiet period can be checked to the minute. The usual path is to set the time,
 * build the object over a state file in a temporary folder, act on it, move the time and call
 * checkTheClock(), then read the state text and the signals. A restart is played by destroying the
 * object and building another over the same file. The timer, files that can't be used and the
 * wording of the summary have tests of their own.
 */
#include <app/desktop/quiet_hours.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using orvika::app::QuietHours;
using orvika::app::quietSummary;
using orvika::settings::QuietSchedule;
using Manual = QuietHours::Manual;

// Lets Qt's meta-type system carry the optional as a column of the restart table. The macro has to
// stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(std::optional<Manual>)

namespace {

// A day in June, far from any change of summer time.
QDateTime at(int day, QTime time)
{
    // Only the day and the time vary, so at(10, ...) and at(11, ...) read as an evening and the
    // morning after it.
    return QDateTime(QDate(2026, 6, day), time);
}

// The start is later than the end, so the period crosses midnight: 22:00 on the 10th to 08:00 on
// the 11th.
const QuietSchedule kNight{true, QTime(22, 0), QTime(8, 0)};
// Same times as kNight with the switch off, so 03:00 is quiet under one and not under the other
// because of the flag alone.
const QuietSchedule kNoSchedule{false, QTime(22, 0), QTime(8, 0)};

} // namespace

// Quiet hours: when the schedule and the user's choices make it quiet and for how long, what a
// restart keeps, and what the user is told once it is over. The clock is the test's own.
class QuietHoursTest final : public QObject
{
    Q_OBJECT

private:
    // The clock callback reads this at each call, so an assignment moves the time for a living
    // QuietHours but doesn't wake it; checkTheClock() or its timer has to follow. init() leaves it
    // alone, so a test sets it before start().
    QDateTime m_now;
    // Replacing the pointer deletes the previous folder with its contents, so no state file passes
    // from one test or row to the next.
    std::unique_ptr<QTemporaryDir> m_folder;

    QString stateFile() const { return m_folder->filePath(u"orvika-quiet-hours.json"_s); }

    // Quiet hours as the program makes them at start: on the state file, the schedule set at once.
    std::unique_ptr<QuietHours> start(const QuietSchedule& schedule = kNoSchedule)
    {
        // The lambda holds this, so the object must not outlive the fixture; the tests keep it in
        // a local. It has no parent because the unique_ptr owns it.
        auto quiet = std::make_unique<QuietHours>(stateFile(), nullptr, [this] { return m_now; });
        quiet->setSchedule(schedule);
        return quiet;
    }

private slots:
    // Qt Test runs this before each test function and again before each data row.
    void init() { m_folder = std::make_unique<QTemporaryDir>(); }

    // An empty state stands for "not quiet". The start belongs to the period and the end doesn't:
    // with 22-08, 07:59 is quiet and 08:00 is not.
    void schedule_isQuietFromItsStartUntilItsEnd_data()
    {
        QTest::addColumn<QuietSchedule>("schedule");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("state");
        const QString untilEight = u"Не беспокоить: до 08:00"_s;
        QTest::newRow("22-08, a minute before") << kNight << QTime(21, 59) << QString();
        QTest::newRow("22-08, at its start") << kNight << QTime(22, 0) << untilEight;
        QTest::newRow("22-08, past midnight") << kNight << QTime(3, 0) << untilEight;
        QTest::newRow("22-08, a minute before its end") << kNight << QTime(7, 59) << untilEight;
        QTest::newRow("22-08, at its end") << kNight << QTime(8, 0) << QString();
        const QuietSchedule lunch{true, QTime(13, 0), QTime(14, 0)};
        QTest::newRow("13-14, before") << lunch << QTime(12, 59) << QString();
        QTest::newRow("13-14, at its start") << lunch << QTime(13, 0) << u"Не беспокоить: до 14:00"_s;
        QTest::newRow("13-14, at its end") << lunch << QTime(14, 0) << QString();
        QTest::newRow("13-14, at night") << lunch << QTime(3, 0) << QString();
        // Equal times make an empty period, not a whole day of quiet.
        const QuietSchedule never{true, QTime(22, 0), QTime(22, 0)};
        QTest::newRow("from equal to to, at that time") << never << QTime(22, 0) << QString();
        QTest::newRow("from equal to to, at night") << never << QTime(3, 0) << QString();
        QTest::newRow("22-08 switched off, at night") << kNoSchedule << QTime(3, 0) << QString();
    }

    // A program started at that time is quiet or not, and says until when.
    void schedule_isQuietFromItsStartUntilItsEnd()
    {
        QFETCH(QuietSchedule, schedule);
        QFETCH(QTime, time);
        QFETCH(QString, state);
        m_now = at(10, time);
        const auto quiet = start(schedule);
        QCOMPARE(quiet->isQuiet(), !state.isEmpty());
        QCOMPARE(quiet->stateText(), state);
        QCOMPARE(quiet->manual(), std::nullopt);
    }

    void choice_endsWhenItSays_data()
    {
        QTest::addColumn<QuietSchedule>("schedule");
        QTest::addColumn<QDateTime>("chosen");
        QTest::addColumn<Manual>("manual");
        QTest::addColumn<QDateTime>("end");
        QTest::newRow("an hour from 23:30 ends past midnight")
            << kNoSchedule << at(10, QTime(23, 30)) << Manual::ForAnHour << at(11, QTime(0, 30));
        QTest::newRow("until the morning from 01:00: this morning")
            << kNoSchedule << at(11, QTime(1, 0)) << Manual::UntilMorning << at(11, QTime(8, 0));
        // At 09:00 this day's 08:00 has gone by, so the end falls on the 11th. The next row shows
        // that 08:00 itself counts as gone, or the choice would end the moment it was made.
        QTest::newRow("until the morning from 09:00: the next one")
            << kNoSchedule << at(10, QTime(9, 0)) << Manual::UntilMorning << at(11, QTime(8, 0));
        QTest::newRow("until the morning at 08:00 sharp: the next one")
            << kNoSchedule << at(10, QTime(8, 0)) << Manual::UntilMorning << at(11, QTime(8, 0));
        QTest::newRow("until the morning: the schedule's end")
            << QuietSchedule{true, QTime(23, 0), QTime(6, 30)} << at(10, QTime(21, 0)) << Manual::UntilMorning
            << at(11, QTime(6, 30));
        // 21:30 plus an hour is 22:30, already inside 22-08, so the text names 08:00 from the
        // moment of choosing.
        QTest::newRow("an hour that runs into the schedule lasts until the schedule's end")
            << kNight << at(10, QTime(21, 30)) << Manual::ForAnHour << at(11, QTime(8, 0));
    }

    void choice_endsWhenItSays()
    {
        QFETCH(QuietSchedule, schedule);
        QFETCH(QDateTime, chosen);
        QFETCH(Manual, manual);
        QFETCH(QDateTime, end);
        m_now = chosen;
        const auto quiet = start(schedule);
        QSignalSpy changed(quiet.get(), &QuietHours::quietChanged);
        QSignalSpy ended(quiet.get(), &QuietHours::ended);
        quiet->turnOn(manual);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(quiet->manual(), manual);
        QCOMPARE(quiet->stateText(), u"Не беспокоить: до %1"_s.arg(end.toString(u"HH:mm"_s)));

        // One jump to a minute before the end. In the last row it goes from 21:30 straight to
        // 07:59, past the point where the hour gives way to the schedule, and that must not count
        // as an end.
        m_now = end.addSecs(-60);
        quiet->checkTheClock();
        QVERIFY(quiet->isQuiet());
        QCOMPARE(ended.count(), 0);
        m_now = end;
        quiet->checkTheClock();
        QVERIFY(!quiet->isQuiet());
        QCOMPARE(quiet->stateText(), QString());
        QCOMPARE(ended.count(), 1);
        QCOMPARE(changed.last().at(0).toBool(), false);
    }

    void untilTurnedOff_lasts_untilTurnedOff()
    {
        m_now = at(10, QTime(12, 0));
        const auto quiet = start(kNight);
        quiet->turnOn(Manual::UntilTurnedOff);
        // A week later, at noon again: 12:00 lies outside 22-08, so the quiet seen here can come
        // only from the choice.
        m_now = at(17, QTime(12, 0));
        quiet->checkTheClock();
        QVERIFY(quiet->isQuiet());
        QCOMPARE(quiet->stateText(), u"Не беспокоить: до отключения"_s);
        quiet->turnOff();
        QVERIFY(!quiet->isQuiet());
        QCOMPARE(quiet->manual(), std::nullopt);
    }

    // "Выключить" during the schedule's quiet holds for the rest of that period, across a
    // restart too, and the schedule is back at its next start.
    void turnedOffDuringTheSchedule_holdsUntilItsNextStart()
    {
        m_now = at(10, QTime(23, 0));
        auto quiet = start(kNight);
        QVERIFY(quiet->isQuiet());
        QSignalSpy ended(quiet.get(), &QuietHours::ended);
        quiet->turnOff();
        QVERIFY(!quiet->isQuiet());
        QCOMPARE(ended.count(), 1);
        // Nothing was counted, so the signal still comes but with an empty text.
        QCOMPARE(ended.at(0).at(0).toString(), QString());

        m_now = at(11, QTime(3, 0));
        // Destroyed first, because a plain assignment would build the new object while the old one
        // was still alive over the same file.
        quiet.reset();
        quiet = start(kNight);
        QVERIFY(!quiet->isQuiet());
        m_now = at(11, QTime(21, 59));
        quiet->checkTheClock();
        QVERIFY(!quiet->isQuiet());
        m_now = at(11, QTime(22, 0));
        quiet->checkTheClock();
        QVERIFY(quiet->isQuiet());
    }

    // Only what comes while it is quiet counts; the count is said once quiet ends, then starts anew.
    void missed_countsOnlyWhileQuiet_andIsSaidAtTheEnd()
    {
        m_now = at(10, QTime(12, 0));
        const auto quiet = start();
        QSignalSpy ended(quiet.get(), &QuietHours::ended);
        // Comes before the quiet, so these 3 must not show: the later calls add up to 2 and 1, as
        // the text says.
        quiet->countMissed(3, 0);
        quiet->turnOn(Manual::UntilTurnedOff);
        quiet->countMissed(0, 1);
        quiet->countMissed(2, 0);
        quiet->turnOff();
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.at(0).at(0).toString(), u"Пока было тихо: 2 новых заказа и 1 новое уведомление"_s);
        quiet->turnOn(Manual::UntilTurnedOff);
        quiet->turnOff();
        QCOMPARE(ended.count(), 2);
        QCOMPARE(ended.at(1).at(0).toString(), QString());
    }

    void restart_keepsTheQuiet_andSaysWhatWasMissedOnceItIsOver_data()
    {
        QTest::addColumn<QuietSchedule>("schedule");
        QTest::addColumn<std::optional<Manual>>("manual");
        QTest::addColumn<QDateTime>("quietAt");
        QTest::addColumn<QDateTime>("stillQuietAt");
        // An invalid time here means that the quiet has no end of its own and the test turns it
        // off by hand.
        QTest::addColumn<QDateTime>("overAt");
        QTest::addColumn<QString>("state");
        QTest::newRow("an hour chosen") << kNoSchedule << std::optional(Manual::ForAnHour) << at(10, QTime(23, 30))
                                        << at(10, QTime(23, 45)) << at(11, QTime(1, 0)) << u"Не беспокоить: до 00:30"_s;
        QTest::newRow("until turned off, then turned off after the restart")
            << kNoSchedule << std::optional(Manual::UntilTurnedOff) << at(10, QTime(23, 30)) << at(11, QTime(9, 0))
            << QDateTime() << u"Не беспокоить: до отключения"_s;
        QTest::newRow("the schedule's night, started again at 07:00 and after it")
            << kNight << std::optional<Manual>() << at(10, QTime(23, 30)) << at(11, QTime(7, 0)) << at(11, QTime(9, 0))
            << u"Не беспокоить: до 08:00"_s;
    }

    void restart_keepsTheQuiet_andSaysWhatWasMissedOnceItIsOver()
    {
        QFETCH(QuietSchedule, schedule);
        QFETCH(std::optional<Manual>, manual);
        QFETCH(QDateTime, quietAt);
        QFETCH(QDateTime, stillQuietAt);
        QFETCH(QDateTime, overAt);
        QFETCH(QString, state);
        const QString summary = u"Пока было тихо: 4 новых заказа и 1 новое уведомление"_s;

        m_now = quietAt;
        auto quiet = start(schedule);
        if (manual)
            quiet->turnOn(*manual);
        quiet->countMissed(4, 0);
        quiet->countMissed(0, 1);

        m_now = stillQuietAt;
        quiet.reset();
        quiet = start(schedule);
        // Attached after start() and still in time, since what a start reports is delivered later,
        // from the event loop.
        QSignalSpy ended(quiet.get(), &QuietHours::ended);
        QVERIFY(quiet->isQuiet());
        QCOMPARE(quiet->stateText(), state);
        QCOMPARE(quiet->manual(), manual);
        QCoreApplication::processEvents(); // what a start has to say comes on the loop's first turn
        QCOMPARE(ended.count(), 0);

        if (overAt.isValid()) {
            m_now = overAt;
            quiet.reset();
            quiet = start(schedule);
            QSignalSpy saidAtStart(quiet.get(), &QuietHours::ended);
            QVERIFY(!quiet->isQuiet());
            QVERIFY(saidAtStart.wait());
            QCOMPARE(saidAtStart.count(), 1);
            QCOMPARE(saidAtStart.at(0).at(0).toString(), summary);
        } else {
            QSignalSpy saidAtTheEnd(quiet.get(), &QuietHours::ended);
            quiet->turnOff();
            // Checked with no turn of the event loop: turnOff() reports at once, unlike a start.
            QCOMPARE(saidAtTheEnd.count(), 1);
            QCOMPARE(saidAtTheEnd.at(0).at(0).toString(), summary);
        }

        // Said once: the next start has nothing more to tell.
        quiet.reset();
        quiet = start(schedule);
        QSignalSpy saidAgain(quiet.get(), &QuietHours::ended);
        QCoreApplication::processEvents();
        QCOMPARE(saidAgain.count(), 0);
        QVERIFY(!quiet->isQuiet());
    }

    // Nobody calls checkTheClock(): the timer wakes at the boundary by itself.
    void timer_endsTheQuietAtItsBoundary()
    {
        // Real time matters here: 50 ms remain to 08:00, so the timer set at the start fires soon.
        m_now = at(11, QTime(7, 59, 59, 950));
        const auto quiet = start(kNight);
        QVERIFY(quiet->isQuiet());
        QSignalSpy ended(quiet.get(), &QuietHours::ended);
        // The test's clock doesn't run by itself. Left at 07:59:59.950, it would still say quiet
        // when the timer fired.
        m_now = at(11, QTime(8, 0));
        QVERIFY(ended.wait());
        QVERIFY(!quiet->isQuiet());
    }

    void stateFile_thatIsBrokenOrIncomplete_leavesItNotQuiet_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("setAside");
        // The closing brace is missing, so parsing fails and a ".broken" file must appear. The two
        // rows after it parse but name no usable choice, and no such file is expected.
        QTest::newRow("not JSON") << QByteArray(R"({"manual": "until-turned-off")") << true;
        QTest::newRow("an hour without its end") << QByteArray(R"({"manual": "for-an-hour"})") << false;
        QTest::newRow("a choice of no known name") << QByteArray(R"({"manual": "forever"})") << false;
    }

    void stateFile_thatIsBrokenOrIncomplete_leavesItNotQuiet()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, setAside);
        QFile file(stateFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        // Closing flushes the text to disk before start() builds the object that reads it.
        file.close();
        m_now = at(10, QTime(12, 0));
        const auto quiet = start();
        QVERIFY(!quiet->isQuiet());
        QCOMPARE(QFile::exists(stateFile() + u".broken"_s), setAside);
    }

    // The form follows the last digit, except in the teens: 21 goes with 1, but 11 goes with 5,
    // and 12 takes the form of 5 rather than that of 3. A zero count is left out of the text.
    void summary_namesWhatCameIn_inRussianPlurals_data()
    {
        QTest::addColumn<int>("listItems");
        QTest::addColumn<int>("notifications");
        QTest::addColumn<QString>("summary");
        QTest::newRow("nothing") << 0 << 0 << QString();
        QTest::newRow("1 item") << 1 << 0 << u"Пока было тихо: 1 новый заказ"_s;
        QTest::newRow("4 items") << 4 << 0 << u"Пока было тихо: 4 новых заказа"_s;
        QTest::newRow("5 items") << 5 << 0 << u"Пока было тихо: 5 новых заказов"_s;
        QTest::newRow("11 items") << 11 << 0 << u"Пока было тихо: 11 новых заказов"_s;
        QTest::newRow("21 items") << 21 << 0 << u"Пока было тихо: 21 новый заказ"_s;
        QTest::newRow("1 notification") << 0 << 1 << u"Пока было тихо: 1 новое уведомление"_s;
        QTest::newRow("3 notifications") << 0 << 3 << u"Пока было тихо: 3 новых уведомления"_s;
        QTest::newRow("12 notifications") << 0 << 12 << u"Пока было тихо: 12 новых уведомлений"_s;
        QTest::newRow("both") << 2 << 1 << u"Пока было тихо: 2 новых заказа и 1 новое уведомление"_s;
    }

    void summary_namesWhatCameIn_inRussianPlurals()
    {
        QFETCH(int, listItems);
        QFETCH(int, notifications);
        QTEST(quietSummary(listItems, notifications), "summary");
    }
};

// No window is needed, but the timer and the signals delivered after a start need the event loop
// of the core application made here.
QTEST_GUILESS_MAIN(QuietHoursTest)
#include "tst_quiet_hours.moc"
