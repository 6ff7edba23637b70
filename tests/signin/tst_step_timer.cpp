#include "gui_test_main.h"
#include <signin/step_timer.h>

#include <QSignalSpy>

using orvika::signin::StepTimer;
using namespace std::chrono_literals;

// A countdown that restarted has its whole interval left again; one that ran on has less.
// The tests let a few milliseconds of a long interval pass, then look.
class StepTimerTest final : public QObject
{
    Q_OBJECT

    static bool countdownHasRun(const StepTimer& timer)
    {
        return QTest::qWaitFor([&timer] { return timer.remainingTime() < timer.interval() - 5; });
    }

private slots:
    void arming_startsOnceAndNeverRestartsTheCountdown()
    {
        StepTimer timer(QStringLiteral("t"), 60s);
        QVERIFY(!timer.isArmed());
        timer.arm();
        QVERIFY(timer.isArmed());
        QVERIFY(countdownHasRun(timer));
        timer.arm();
        QVERIFY(timer.remainingTime() < 60000 - 5);
    }

    void disarming_stopsAtOnce()
    {
        StepTimer timer(QStringLiteral("t"), 300ms);
        QSignalSpy changes(&timer, &StepTimer::armedChanged);
        timer.arm();
        timer.arm();
        timer.disarm();
        QVERIFY(!timer.isArmed());
        timer.disarm();
        QVERIFY(!timer.isArmed());
        // Only real changes are told: those waiting for the chain to rest count on it.
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.at(0).at(0).toBool(), true);
        QCOMPARE(changes.at(1).at(0).toBool(), false);
    }

    void delay_restartsARunningCountdownOnlyWhenItChanges()
    {
        StepTimer timer(QStringLiteral("t"), 60s);
        timer.arm();
        QVERIFY(countdownHasRun(timer));
        timer.setDelay(60000);
        QVERIFY(timer.remainingTime() < 60000 - 5);
        timer.setDelay(120000);
        QVERIFY(timer.isArmed());
        QCOMPARE(timer.interval(), 120000);
        QVERIFY(timer.remainingTime() > 60000);
    }

    void delay_neverStartsADisarmedTimer()
    {
        StepTimer timer(QStringLiteral("t"), 300ms);
        timer.setDelay(100);
        QVERIFY(!timer.isArmed());
        QCOMPARE(timer.interval(), 100);
    }
};

ORVIKA_GUI_TEST_MAIN(StepTimerTest)
#include "tst_step_timer.moc"
