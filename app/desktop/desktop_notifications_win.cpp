#include "desktop_notifications.h"

#include "notice_text.h"

#include <QApplication>
#include <QSystemTrayIcon>

namespace orvika::app {

// The tray shows one message at a time, so a click belongs to the last one shown.
struct DesktopNotifications::Backend
{
    QSystemTrayIcon tray;
    std::function<void()> lastClick;
};

DesktopNotifications::DesktopNotifications(QObject* parent)
    : QObject(parent)
    , m_backend(std::make_unique<Backend>())
{
    m_backend->tray.setIcon(QApplication::windowIcon());
    m_backend->tray.setToolTip(noticeText(QApplication::applicationName(), NoticeTextForm::Plain));
    connect(&m_backend->tray, &QSystemTrayIcon::messageClicked, this, [this] {
        if (m_backend->lastClick)
            m_backend->lastClick();
    });
}

DesktopNotifications::~DesktopNotifications() = default;

void DesktopNotifications::show(const QString& title, const QString& text, std::function<void()> onClick)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_backend->lastClick = std::move(onClick);
    m_backend->tray.show();
    // The tray's messages are plain text.
    m_backend->tray.showMessage(noticeText(title, NoticeTextForm::Plain), noticeText(text, NoticeTextForm::Plain),
                                QApplication::windowIcon());
}

} // namespace orvika::app
