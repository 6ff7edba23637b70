#include "desktop_notifications.h"

#include "notice_text.h"

// GLib names a structure member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libnotify/notify.h>
#pragma pop_macro("signals")

#include <QCoreApplication>
#include <QSet>

namespace orvika::app {

namespace {

// What the click handler holds, owned by the notification: freed with it.
struct ClickAction
{
    std::function<void()> run;
};

void onClicked(NotifyNotification*, char*, gpointer data)
{
    const auto* action = static_cast<ClickAction*>(data);
    if (action->run)
        action->run();
}

void freeClickAction(gpointer data)
{
    delete static_cast<ClickAction*>(data);
}

// Asked before every notice rather than once: the user may change notification services
// while the program runs, and a body escaped for a service that reads no markup would show
// its entities.
bool serviceReadsBodyMarkup()
{
    GList* capabilities = notify_get_server_caps();
    bool markup = false;
    for (GList* item = capabilities; item && !markup; item = item->next)
        markup = g_strcmp0(static_cast<const char*>(item->data), "body-markup") == 0;
    g_list_free_full(capabilities, g_free);
    return markup;
}

} // namespace

// The notifications still on the desktop; each is released when the service reports it
// closed, or with this object. Qt's event loop on Linux is GLib's, so libnotify's D-Bus
// answers and the click arrive on the UI thread without a loop of our own.
struct DesktopNotifications::Backend
{
    QSet<NotifyNotification*> shown;

    static void onClosed(NotifyNotification* notification, gpointer data)
    {
        auto* backend = static_cast<Backend*>(data);
        if (backend->shown.remove(notification))
            g_object_unref(notification);
    }
};

DesktopNotifications::DesktopNotifications(QObject* parent)
    : QObject(parent)
    , m_backend(std::make_unique<Backend>())
{
    if (!notify_is_initted())
        notify_init(QCoreApplication::applicationName().toUtf8().constData());
}

DesktopNotifications::~DesktopNotifications()
{
    for (NotifyNotification* notification : std::as_const(m_backend->shown)) {
        g_signal_handlers_disconnect_by_data(notification, m_backend.get());
        g_object_unref(notification);
    }
}

void DesktopNotifications::show(const QString& title, const QString& text, std::function<void()> onClick)
{
    // The summary is plain text to every service; only the body may be read as markup.
    const QString summary = noticeText(title, NoticeTextForm::Plain);
    const QString body = noticeText(text, serviceReadsBodyMarkup() ? NoticeTextForm::Markup : NoticeTextForm::Plain);
    NotifyNotification* notification = notify_notification_new(
        summary.toUtf8().constData(), body.toUtf8().constData(),
        QCoreApplication::applicationName().toUtf8().constData());
    if (onClick) {
        // "default" is the action of a click on the notification itself.
        notify_notification_add_action(notification, "default", "Открыть", onClicked,
                                       new ClickAction{std::move(onClick)}, freeClickAction);
    }
    g_signal_connect(notification, "closed", G_CALLBACK(Backend::onClosed), m_backend.get());
    GError* error = nullptr;
    if (!notify_notification_show(notification, &error)) {
        g_clear_error(&error);
        g_object_unref(notification);
        return;
    }
    m_backend->shown.insert(notification);
}

} // namespace orvika::app
