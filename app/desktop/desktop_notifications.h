#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace orvika::app {

// The program's one way to put a notification on the desktop: the freedesktop
// notification service on Linux (through libnotify), the system tray's messages on
// Windows. A notification has a title, a text and, when given, an action that runs on the
// user's click. Nothing is reported when no notification service answers: a missing
// notification is no reason to interrupt the user's work. Every title and text is cleaned
// and cut here, and the text escaped where the service reads markup (notice_text.h), so
// that no caller can put another person's markup on the desktop.
class DesktopNotifications final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopNotifications)

public:
    explicit DesktopNotifications(QObject* parent = nullptr);
    ~DesktopNotifications() override;

    void show(const QString& title, const QString& text, std::function<void()> onClick = {});

private:
    struct Backend;
    std::unique_ptr<Backend> m_backend;
};

} // namespace orvika::app
