#pragma once

#include <browser/profile_json_file.h>
#include <settings/options.h>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace orvika::app {

// What came in while it was quiet, in one line for one desktop notice: "Пока было тихо: 2
// новых заказа и 1 новое уведомление"; empty when nothing did.
QString quietSummary(int listItems, int notifications);

// "Не беспокоить": while quiet the program shows no desktop notices, plays no sound and sends
// nothing to the phone; what comes in is still listed and counted in its menus. Quiet comes
// from the daily schedule of the options or from the user's own choice in the menus, and it
// outlasts a restart: the choice, its end, a scheduled period the user ended early and what
// was missed meanwhile are kept in a small file among the browser's profile data.
class QuietHours final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuietHours)

public:
    static constexpr QStringView kFileName = u"orvika-quiet-hours.json";

    // The user's own quiet, chosen in the menus.
    enum class Manual {
        UntilTurnedOff,
        ForAnHour,
        UntilMorning, // the schedule's end when there is a schedule, else 08:00, whichever comes next
    };

    using Clock = std::function<QDateTime()>;

    // An empty `stateFile` keeps the state for this run only. Without a clock the system's
    // local time is asked.
    explicit QuietHours(QString stateFile = {}, browser::ProfileFileNotes* notes = nullptr, Clock clock = {},
                        QObject* parent = nullptr);

    // At start, before the event loop next runs, and after each save of the options. A quiet
    // that ended while the program was not running is told of (ended()) only once the
    // schedule is known, since the schedule may say it has not ended at all.
    void setSchedule(const settings::QuietSchedule& schedule);

    void turnOn(Manual manual);
    // Ends the user's quiet at once; a scheduled quiet ends until the schedule's next start.
    void turnOff();

    // Asked live, so that a notice about to go out gets the truth even when the machine has
    // just woken and the timer has not yet caught up.
    bool isQuiet() const;
    // The user's choice while it holds; none for a quiet of the schedule alone.
    std::optional<Manual> manual() const;
    // For the tray's tooltip and the menus: "Не беспокоить: до 08:00", "Не беспокоить: до
    // отключения"; empty when it is not quiet.
    QString stateText() const;

    // Something came in that would have been announced, had it not been quiet: new items of
    // the watched lists and new notifications. Counted only while quiet, and kept in the file.
    void countMissed(int listItems, int notifications);

    // Looks at the clock now, as the timer does at every boundary and at least every minute:
    // for a machine that has just woken up or a clock that was set.
    void checkTheClock();

signals:
    // Quiet began or ended, or its end or the user's choice changed: the menus and the tray
    // follow it.
    void quietChanged(bool quiet);
    // Quiet is over; `summary` (quietSummary()) is empty when nothing came in meanwhile.
    void ended(const QString& summary);

private:
    struct Period
    {
        QDateTime start;
        QDateTime end;
    };
    struct Shown
    {
        bool quiet = false;
        QString text;
        std::optional<Manual> manual;
        bool operator==(const Shown&) const = default;
    };

    bool quietAt(const QDateTime& now) const;
    bool manualHoldsAt(const QDateTime& now) const;
    std::optional<Period> scheduledPeriodAt(const QDateTime& now) const;
    bool scheduleHoldsAt(const QDateTime& now) const;
    QDateTime quietEndFrom(const QDateTime& now) const;
    QDateTime nextMorningAfter(const QDateTime& now) const;
    QDateTime nextBoundaryAfter(const QDateTime& now) const;
    Shown shownAt(const QDateTime& now) const;

    void settle();
    void forgetWhatIsOver(const QDateTime& now);
    void sayEnded();
    void armTimer(const QDateTime& now);
    void load();
    void save();

    browser::ProfileJsonFile m_file;
    Clock m_clock;
    QTimer m_timer;
    settings::QuietSchedule m_schedule; // off until the options say otherwise
    bool m_scheduleKnown = false;
    std::optional<Manual> m_manual;
    QDateTime m_manualEnd;       // invalid: until turned off
    QDateTime m_scheduleOffFrom; // the start of the scheduled period the user ended early
    int m_missedItems = 0;
    int m_missedNotifications = 0;
    Shown m_shown;
};

} // namespace orvika::app
