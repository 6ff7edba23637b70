/*
 * Picks a word form from the last two digits of the count's absolute value.
 */
#include "russian_plural.h"

namespace orvika::browser {

QString russianPlural(qint64 count, QStringView one, QStringView few, QStringView many)
{
    const qint64 tens = (count < 0 ? -count : count) % 100;
    const qint64 units = tens % 10;
    // Tested before the units: 111 gives 11, not 1.
    if (tens >= 11 && tens <= 14)
        return many.toString();
    if (units == 1)
        return one.toString();
    if (units >= 2 && units <= 4)
        return few.toString();
    return many.toString();
}

} // namespace orvika::browser
