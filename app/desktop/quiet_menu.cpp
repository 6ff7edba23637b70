/*
 * Passes menu clicks on to the quiet hours and redraws the entries from what they answer, so no
 * copy of the state is kept here.
 */
#include "quiet_menu.h"

#include "quiet_hours.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace orvika::app {

QuietMenu::QuietMenu(QuietHours* quiet, QObject* parent)
    : QObject(parent)
    , m_quiet(quiet)
    , m_menu(std::make_unique<QMenu>(u"Не беспокоить"_s))
{
    m_state = m_menu->addAction(QString());
    m_state->setEnabled(false);
    const auto choice = [this](const QString& text, QuietHours::Manual manual) {
        QAction* action = m_menu->addAction(text);
        action->setCheckable(true);
        // A choice picked again starts afresh ("На 1 час" from now), and its tick stays: the
        // quiet hours say what is ticked, not the click.
        connect(action, &QAction::triggered, m_quiet, [quiet = m_quiet, manual] { quiet->turnOn(manual); });
        // Connected after turnOn(), so it runs second and reads the new state. Picking "До
        // отключения" twice changes nothing shown, so quietChanged() stays silent, yet the click
        // has already unticked the entry; this puts the tick back.
        connect(action, &QAction::triggered, this, &QuietMenu::follow);
        return action;
    };
    m_untilTurnedOff = choice(u"До отключения"_s, QuietHours::Manual::UntilTurnedOff);
    m_forAnHour = choice(u"На 1 час"_s, QuietHours::Manual::ForAnHour);
    m_untilMorning = choice(u"До утра"_s, QuietHours::Manual::UntilMorning);
    m_menu->addSeparator();
    m_turnOff = m_menu->addAction(u"Выключить"_s);
    connect(m_turnOff, &QAction::triggered, m_quiet, &QuietHours::turnOff);
    connect(m_quiet, &QuietHours::quietChanged, this, &QuietMenu::follow);
    // quietChanged() tells only of later changes, so the state at construction is read here.
    follow();
}

QuietMenu::~QuietMenu() = default;

void QuietMenu::follow()
{
    const bool quiet = m_quiet->isQuiet();
    const std::optional<QuietHours::Manual> manual = m_quiet->manual();
    m_state->setText(m_quiet->stateText());
    m_state->setVisible(quiet);
    // With no manual choice in force, as in a quiet of the schedule alone, the empty optional
    // equals none of the three and all ticks go. setChecked() does not emit triggered(), so
    // turnOn() is not called again.
    m_untilTurnedOff->setChecked(manual == QuietHours::Manual::UntilTurnedOff);
    m_forAnHour->setChecked(manual == QuietHours::Manual::ForAnHour);
    m_untilMorning->setChecked(manual == QuietHours::Manual::UntilMorning);
    m_turnOff->setEnabled(quiet);
}

} // namespace orvika::app
