#include "quiet_schedule_field.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QTimeEdit>

using namespace Qt::StringLiterals;

namespace orvika::app {

namespace {

QTimeEdit* timeEdit(QWidget* parent)
{
    auto* edit = new QTimeEdit(parent);
    edit->setDisplayFormat(u"HH:mm"_s);
    // Past 23:59 the day begins again, as it does on a clock.
    edit->setWrapping(true);
    return edit;
}

} // namespace

QuietScheduleField::QuietScheduleField(QWidget* parent)
    : QWidget(parent)
    , m_on(new QCheckBox(u"по расписанию с"_s, this))
    , m_from(timeEdit(this))
    , m_to(timeEdit(this))
{
    // The two times one under the other, "до" at the right of its column: in one row the field
    // would be wider than the tab's other groups.
    auto* to = new QLabel(u"до"_s, this);
    to->setBuddy(m_to);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    grid->addWidget(m_on, 0, 0);
    grid->addWidget(m_from, 0, 1);
    grid->addWidget(to, 1, 0, Qt::AlignRight);
    grid->addWidget(m_to, 1, 1);
    grid->setColumnStretch(2, 1);
    setValue({});
}

settings::QuietSchedule QuietScheduleField::value() const
{
    return {m_on->isChecked(), m_from->time(), m_to->time()};
}

void QuietScheduleField::setValue(const settings::QuietSchedule& schedule)
{
    m_on->setChecked(schedule.on);
    m_from->setTime(schedule.from);
    m_to->setTime(schedule.to);
}

} // namespace orvika::app
