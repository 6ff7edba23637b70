#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWebEngineProfile;
class TaForm1;

namespace orvika::automation {
class NotificationWatcher;
class SignInLock;
} // namespace orvika::automation

namespace orvika::app {

class TrayIcon;

// A second pair of eyes for every desktop notification the program shows: the sample build
// prints them, so that a run without a display still tells what was announced, and tests
// click them.
using AnnouncementEcho = std::function<void(const QString& title, const QString& text, const std::function<void()>& onClick)>;
void setAnnouncementEcho(AnnouncementEcho echo);

// Connects the notification watcher, the sign-in lock and the tray icon to the window.
class NotificationWiring final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationWiring)

public:
    NotificationWiring(TaForm1& form, QWebEngineProfile* profile);

    // The options as the window shows them now take effect: at start-up once they are
    // loaded, then after every save.
    void applyOptions();
    // Whether the submit on entering the pane is held back: the site turned a sign-in down.
    bool holdsAutomaticSubmit() const;

    automation::NotificationWatcher* watcher() const { return m_watcher; }
    automation::SignInLock* lock() const { return m_lock; }
    TrayIcon* tray() const { return m_tray; }

private:
    TaForm1& m_form;
    bool m_started = false;
    automation::SignInLock* m_lock = nullptr;
    automation::NotificationWatcher* m_watcher = nullptr;
    TrayIcon* m_tray = nullptr;
};

} // namespace orvika::app
