#pragma once

#include <QObject>

#include <memory>

class QAction;
class QMenu;

namespace orvika::app {

class QuietHours;

// "Не беспокоить" as a submenu: while it is quiet, a greyed first line says until when; then
// the user's three ways to make it quiet, the one in force ticked, and the way to end it. The
// tray's menu and the header's each have one over the same quiet hours, and both follow it.
class QuietMenu final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuietMenu)

public:
    explicit QuietMenu(QuietHours* quiet, QObject* parent = nullptr);
    ~QuietMenu() override;

    QMenu* menu() const { return m_menu.get(); }

private:
    void follow();

    QuietHours* m_quiet;
    // A menu is a window of its own, which no menu it is added to owns.
    std::unique_ptr<QMenu> m_menu;
    QAction* m_state = nullptr;
    QAction* m_untilTurnedOff = nullptr;
    QAction* m_forAnHour = nullptr;
    QAction* m_untilMorning = nullptr;
    QAction* m_turnOff = nullptr;
};

} // namespace orvika::app
