#pragma once

#include <settings/options.h>

#include <QWidget>

class QCheckBox;
class QTimeEdit;

namespace orvika::app {

// The daily quiet hours on the options tab: "по расписанию с 22:00", and under the first time
// "до 08:00"; about 249 x 50 pixels in the window's font. The times stay editable with the
// schedule off, so that a user sets them first and then ticks.
class QuietScheduleField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuietScheduleField)

public:
    explicit QuietScheduleField(QWidget* parent = nullptr);

    settings::QuietSchedule value() const;
    void setValue(const settings::QuietSchedule& schedule);

    QCheckBox* onBox() const { return m_on; }
    QTimeEdit* fromEdit() const { return m_from; }
    QTimeEdit* toEdit() const { return m_to; }

private:
    QCheckBox* m_on;
    QTimeEdit* m_from;
    QTimeEdit* m_to;
};

} // namespace orvika::app
