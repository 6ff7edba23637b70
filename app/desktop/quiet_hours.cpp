#include "quiet_hours.h"

#include <browser/russian_plural.h>

#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvika::app {

namespace {

const QString kManualKey = u"manual"_s;
const QString kManualEndKey = u"manualEnd"_s;
const QString kScheduleOffFromKey = u"scheduleOffFrom"_s;
const QString kMissedItemsKey = u"missedItems"_s;
const QString kMissedNotificationsKey = u"missedNotifications"_s;

const QTime kMorning(8, 0);
// A suspended machine wakes with its timers late, and a clock may be set meanwhile: the
// timer never waits longer than this, so that a quiet that ended during sleep ends soon after.
constexpr qint64 kLongestWaitMs = 60'000;
// More than a quiet night could ever bring in; it keeps the sum from overflowing.
constexpr qint64 kMostMissed = 1'000'000;

struct ManualName
{
    QuietHours::Manual manual;
    QString name;
};

const ManualName kManualNames[] = {
    {QuietHours::Manual::UntilTurnedOff, u"until-turned-off"_s},
    {QuietHours::Manual::ForAnHour, u"for-an-hour"_s},
    {QuietHours::Manual::UntilMorning, u"until-morning"_s},
};

QString manualName(QuietHours::Manual manual)
{
    for (const ManualName& known : kManualNames) {
        if (known.manual == manual)
            return known.name;
    }
    return {};
}

std::optional<QuietHours::Manual> manualNamed(const QString& name)
{
    for (const ManualName& known : kManualNames) {
        if (known.name == name)
            return known.manual;
    }
    return std::nullopt;
}

// Moments go into the file in UTC, so that a change of time zone or of summer time between
// two runs moves no end.
QString momentText(const QDateTime& moment)
{
    return moment.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime momentFromText(const QJsonValue& value)
{
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

int count(const QJsonValue& value)
{
    return int(std::clamp<qint64>(value.toInteger(), 0, kMostMissed));
}

int addedCount(int count, int more)
{
    return int(std::min<qint64>(qint64(count) + std::max(0, more), kMostMissed));
}

bool scheduleHasQuiet(const settings::QuietSchedule& schedule)
{
    return schedule.on && schedule.from.isValid() && schedule.to.isValid() && schedule.from != schedule.to;
}

// The first moment after `now` whose time of day is `time`.
QDateTime nextAt(const QDateTime& now, QTime time)
{
    const QDateTime today(now.date(), time);
    return today > now ? today : QDateTime(now.date().addDays(1), time);
}

} // namespace

QString quietSummary(int listItems, int notifications)
{
    QStringList parts;
    if (listItems > 0)
        parts << u"%1 %2"_s.arg(listItems).arg(
            browser::russianPlural(listItems, u"новый заказ", u"новых заказа", u"новых заказов"));
    if (notifications > 0)
        parts << u"%1 %2"_s.arg(notifications)
                     .arg(browser::russianPlural(notifications, u"новое уведомление", u"новых уведомления",
                                                 u"новых уведомлений"));
    if (parts.isEmpty())
        return {};
    return u"Пока было тихо: "_s + parts.join(u" и "_s);
}

QuietHours::QuietHours(QString stateFile, browser::ProfileFileNotes* notes, Clock clock, QObject* parent)
    : QObject(parent)
    , m_file(std::move(stateFile), notes)
    , m_clock(clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); })
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QuietHours::settle);
    load();
    // Nobody listens yet: what the file says is simply where the run starts from.
    const QDateTime now = m_clock();
    m_shown = shownAt(now);
    armTimer(now);
}

void QuietHours::setSchedule(const settings::QuietSchedule& schedule)
{
    m_schedule = schedule;
    const bool first = !std::exchange(m_scheduleKnown, true);
    settle();
    if (!first)
        return;
    // Queued, so that whoever makes the quiet hours and sets their schedule in one go hears
    // of a quiet that ended while the program was not running.
    QMetaObject::invokeMethod(
        this,
        [this] {
            settle();
            if (!m_shown.quiet && (m_missedItems > 0 || m_missedNotifications > 0))
                sayEnded();
        },
        Qt::QueuedConnection);
}

void QuietHours::turnOn(Manual manual)
{
    const QDateTime now = m_clock();
    m_manual = manual;
    switch (manual) {
    case Manual::UntilTurnedOff:
        m_manualEnd = {};
        break;
    case Manual::ForAnHour:
        m_manualEnd = now.addSecs(60 * 60);
        break;
    case Manual::UntilMorning:
        m_manualEnd = nextMorningAfter(now);
        break;
    }
    save();
    settle();
}

void QuietHours::turnOff()
{
    const QDateTime now = m_clock();
    m_manual.reset();
    m_manualEnd = {};
    if (const std::optional<Period> period = scheduledPeriodAt(now))
        m_scheduleOffFrom = period->start;
    save();
    settle();
}

bool QuietHours::isQuiet() const
{
    return quietAt(m_clock());
}

std::optional<QuietHours::Manual> QuietHours::manual() const
{
    return manualHoldsAt(m_clock()) ? m_manual : std::nullopt;
}

QString QuietHours::stateText() const
{
    return shownAt(m_clock()).text;
}

void QuietHours::countMissed(int listItems, int notifications)
{
    if (!isQuiet() || (listItems <= 0 && notifications <= 0))
        return;
    m_missedItems = addedCount(m_missedItems, listItems);
    m_missedNotifications = addedCount(m_missedNotifications, notifications);
    save();
}

void QuietHours::checkTheClock()
{
    settle();
}

bool QuietHours::quietAt(const QDateTime& now) const
{
    return manualHoldsAt(now) || scheduleHoldsAt(now);
}

bool QuietHours::manualHoldsAt(const QDateTime& now) const
{
    return m_manual && (!m_manualEnd.isValid() || now < m_manualEnd);
}

std::optional<QuietHours::Period> QuietHours::scheduledPeriodAt(const QDateTime& moment) const
{
    if (!scheduleHasQuiet(m_schedule))
        return std::nullopt;
    const QDateTime now = moment.toLocalTime();
    const QDate day = now.date();
    const QTime time = now.time();
    const QTime from = m_schedule.from;
    const QTime to = m_schedule.to;
    if (from < to) {
        if (time >= from && time < to)
            return Period{QDateTime(day, from), QDateTime(day, to)};
        return std::nullopt;
    }
    // Across midnight: from the evening to the next morning.
    if (time >= from)
        return Period{QDateTime(day, from), QDateTime(day.addDays(1), to)};
    if (time < to)
        return Period{QDateTime(day.addDays(-1), from), QDateTime(day, to)};
    return std::nullopt;
}

bool QuietHours::scheduleHoldsAt(const QDateTime& now) const
{
    const std::optional<Period> period = scheduledPeriodAt(now);
    return period && period->start != m_scheduleOffFrom;
}

// When quiet ends if nobody touches it; invalid while the user's quiet lasts until turned off.
// The user's quiet and the schedule's may follow one another, so each end is looked past.
QDateTime QuietHours::quietEndFrom(const QDateTime& now) const
{
    QDateTime end = now;
    for (int handover = 0; handover < 4; ++handover) {
        QDateTime later = end;
        if (manualHoldsAt(end)) {
            if (!m_manualEnd.isValid())
                return {};
            later = std::max(later, m_manualEnd);
        }
        if (const std::optional<Period> period = scheduledPeriodAt(end); period && period->start != m_scheduleOffFrom)
            later = std::max(later, period->end);
        if (later == end)
            break;
        end = later;
    }
    return end;
}

QDateTime QuietHours::nextMorningAfter(const QDateTime& now) const
{
    return nextAt(now.toLocalTime(), scheduleHasQuiet(m_schedule) ? m_schedule.to : kMorning);
}

QDateTime QuietHours::nextBoundaryAfter(const QDateTime& moment) const
{
    const QDateTime now = moment.toLocalTime();
    QList<QDateTime> boundaries;
    if (m_manual && m_manualEnd.isValid() && m_manualEnd > now)
        boundaries << m_manualEnd;
    if (scheduleHasQuiet(m_schedule))
        boundaries << nextAt(now, m_schedule.from) << nextAt(now, m_schedule.to);
    if (boundaries.isEmpty())
        return {};
    return *std::min_element(boundaries.cbegin(), boundaries.cend());
}

QuietHours::Shown QuietHours::shownAt(const QDateTime& now) const
{
    Shown shown;
    shown.quiet = quietAt(now);
    if (!shown.quiet)
        return shown;
    if (manualHoldsAt(now))
        shown.manual = m_manual;
    const QDateTime end = quietEndFrom(now);
    if (!end.isValid()) {
        shown.text = u"Не беспокоить: до отключения"_s;
    } else {
        // Within a day the time says it; a quiet that lasts longer names its day too.
        const QDateTime localEnd = end.toLocalTime();
        const bool withinADay = now.secsTo(end) <= 24 * 60 * 60;
        shown.text = u"Не беспокоить: до %1"_s.arg(localEnd.toString(withinADay ? u"HH:mm"_s : u"dd.MM HH:mm"_s));
    }
    return shown;
}

void QuietHours::settle()
{
    const QDateTime now = m_clock();
    forgetWhatIsOver(now);
    const Shown shown = shownAt(now);
    const bool wasQuiet = m_shown.quiet;
    armTimer(now);
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit quietChanged(shown.quiet);
    if (wasQuiet && !shown.quiet)
        sayEnded();
}

void QuietHours::forgetWhatIsOver(const QDateTime& now)
{
    bool changed = false;
    if (m_manual && m_manualEnd.isValid() && now >= m_manualEnd) {
        m_manual.reset();
        m_manualEnd = {};
        changed = true;
    }
    // Until the schedule is known, a period the user ended early cannot be told from one
    // that is over.
    if (m_scheduleKnown && m_scheduleOffFrom.isValid()) {
        const std::optional<Period> period = scheduledPeriodAt(now);
        if (!period || period->start != m_scheduleOffFrom) {
            m_scheduleOffFrom = {};
            changed = true;
        }
    }
    if (changed)
        save();
}

void QuietHours::sayEnded()
{
    const QString summary = quietSummary(m_missedItems, m_missedNotifications);
    if (m_missedItems > 0 || m_missedNotifications > 0) {
        m_missedItems = 0;
        m_missedNotifications = 0;
        save();
    }
    emit ended(summary);
}

void QuietHours::armTimer(const QDateTime& now)
{
    const QDateTime next = nextBoundaryAfter(now);
    if (!next.isValid()) {
        m_timer.stop();
        return;
    }
    m_timer.start(int(std::clamp<qint64>(now.msecsTo(next), 1, kLongestWaitMs)));
}

void QuietHours::load()
{
    const QJsonObject root = m_file.read();
    m_manual = manualNamed(root.value(kManualKey).toString());
    m_manualEnd = momentFromText(root.value(kManualEndKey));
    // A choice with an end that the file does not give in full is not trusted to last.
    if (m_manual && *m_manual != Manual::UntilTurnedOff && !m_manualEnd.isValid())
        m_manual.reset();
    if (!m_manual || *m_manual == Manual::UntilTurnedOff)
        m_manualEnd = {};
    m_scheduleOffFrom = momentFromText(root.value(kScheduleOffFromKey));
    m_missedItems = count(root.value(kMissedItemsKey));
    m_missedNotifications = count(root.value(kMissedNotificationsKey));
}

void QuietHours::save()
{
    QJsonObject root;
    if (m_manual) {
        root.insert(kManualKey, manualName(*m_manual));
        if (m_manualEnd.isValid())
            root.insert(kManualEndKey, momentText(m_manualEnd));
    }
    if (m_scheduleOffFrom.isValid())
        root.insert(kScheduleOffFromKey, momentText(m_scheduleOffFrom));
    if (m_missedItems > 0)
        root.insert(kMissedItemsKey, m_missedItems);
    if (m_missedNotifications > 0)
        root.insert(kMissedNotificationsKey, m_missedNotifications);
    m_file.write(root);
}

} // namespace orvika::app
