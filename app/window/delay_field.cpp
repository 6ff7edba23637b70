/*
 * Lets a number outside the spin box's range stay while it is typed and settles it on the nearer
 * bound later. validate() keeps such text alive as Intermediate, fixup() replaces it when the
 * input is completed, and stepBy() does so for the arrows. All three lean on nearestInRange(),
 * which reads the text without the box's state.
 */
#include "delay_field.h"

#include <algorithm>
#include <cstdint>

namespace orvika::app {

DelayField::DelayField(QWidget* parent)
    : QSpinBox(parent)
{
}

std::optional<int> DelayField::nearestInRange(QStringView text, int minimum, int maximum)
{
    text = text.trimmed();
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.mid(1);
    if (text.isEmpty())
        return std::nullopt;
    // Past any int the number is out of range anyway; stop growing it there.
    constexpr std::int64_t kCap = std::int64_t(1) << 40;
    // In a range of 0 to 500, "612" grows 6, 61, 612 and gives 500, while "-7" gives 0. The range
    // must have minimum <= maximum, as std::clamp requires.
    std::int64_t magnitude = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = std::min(kCap, magnitude * 10 + (c.unicode() - u'0'));
    }
    return int(std::clamp<std::int64_t>(negative ? -magnitude : magnitude, minimum, maximum));
}

QValidator::State DelayField::validate(QString& input, int& pos) const
{
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state != QValidator::Invalid)
        return state;
    // A whole number out of range, or a sign on its own, may still be typed on.
    const QStringView typed = QStringView(input).trimmed();
    if (typed == u"-" || typed == u"+" || nearestInRange(typed, minimum(), maximum()))
        return QValidator::Intermediate;
    return state;
}

void DelayField::fixup(QString& input) const
{
    if (const std::optional<int> value = nearestInRange(input, minimum(), maximum()))
        input = textFromValue(*value);
    else
        QSpinBox::fixup(input);
}

void DelayField::stepBy(int steps)
{
    QString typed = text();
    int pos = 0;
    // This first step only lands on the bound. Text with no number in it, such as a lone sign,
    // goes on to the ordinary step below.
    if (QSpinBox::validate(typed, pos) != QValidator::Acceptable) {
        if (const std::optional<int> value = nearestInRange(typed, minimum(), maximum())) {
            setValue(*value);
            selectAll();
            return;
        }
    }
    QSpinBox::stepBy(steps);
}

} // namespace orvika::app
