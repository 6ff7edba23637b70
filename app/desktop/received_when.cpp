/*
 * Turns a moment into a short Russian label by comparing its local calendar day with today's; the
 * first case that fits wins.
 */
#include "received_when.h"

#include <array>

using namespace Qt::StringLiterals;

namespace orvika::app {

QString receivedWhen(const QDateTime& when, const QDateTime& now)
{
    if (!when.isValid())
        return {};
    // The genitive, as a day of the month is said: "12 мая".
    static constexpr std::array<QStringView, 12> kMonths = {u"янв", u"фев", u"мар", u"апр", u"мая", u"июн",
                                                            u"июл", u"авг", u"сен", u"окт", u"ноя", u"дек"};
    const QDateTime local = when.toLocalTime();
    const QDate day = local.date();
    const QDate today = now.toLocalTime().date();
    if (day == today)
        return local.toString(u"HH:mm"_s);
    // Calendar days count, not 24 hours: 23:50 seen at 00:10 is already yesterday. Tested before
    // the year, so 31 December seen on 1 January gets this word too.
    if (day == today.addDays(-1))
        return u"вчера"_s;
    QString text = QString::number(day.day()) + u' ' + kMonths.at(std::size_t(day.month() - 1)).toString();
    if (day.year() != today.year())
        text += u' ' + QString::number(day.year());
    return text;
}

} // namespace orvika::app
