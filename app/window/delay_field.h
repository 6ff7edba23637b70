#pragma once

#include <QSpinBox>

#include <optional>

namespace orvika::app {

// A step delay field. A number typed outside the range is kept while typing, so that the
// sixth digit of 100000 can be typed at all, and becomes the nearer bound when the field is
// left, Enter is pressed or an arrow is used, instead of going back to the value it had before.
class DelayField final : public QSpinBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DelayField)

public:
    explicit DelayField(QWidget* parent = nullptr);

    // The value a whole number (blanks around it, an optional sign, decimal digits) comes to
    // in the range: itself, or the nearer bound. Nothing for any other text.
    static std::optional<int> nearestInRange(QStringView text, int minimum, int maximum);

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    // The arrows, too, bring a typed number outside the range to the nearer bound, rather than
    // stepping from it.
    void stepBy(int steps) override;
};

} // namespace orvika::app
