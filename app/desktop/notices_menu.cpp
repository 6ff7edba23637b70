#include "notices_menu.h"

#include "notice_text.h"
#include "received_when.h"

#include <browser/plain_text.h>
#include <watcher/notification_watcher.h>
#include <watcher/received_notifications.h>

#include <QFontMetrics>
#include <QMenu>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvika::app {

namespace {

// Other people's text, made fit for one line of a menu: hidden characters gone, lines
// joined, no wider than an entry in the entry's own font (bold for unread ones, which the
// menu's width then follows), and an ampersand shown as itself rather than taken for a
// keyboard accelerator. When it came stands at the right, where a menu puts its shortcuts.
QString entryText(const watcher::ReceivedNotification& item, const QFontMetrics& metrics, const QDateTime& now)
{
    QString text = noticeText(item.text, NoticeTextForm::Plain).simplified();
    if (text.isEmpty())
        text = item.address.toDisplayString();
    text = metrics.elidedText(text, Qt::ElideRight, NoticesMenu::kEntryWidth).replace(u'&', u"&&"_s);
    const QString when = receivedWhen(item.firstSeen, now);
    return when.isEmpty() ? text : text + u'\t' + when;
}

QString entryToolTip(const watcher::ReceivedNotification& item)
{
    QStringList lines{noticeText(item.text, NoticeTextForm::Plain), item.address.toDisplayString()};
    if (item.firstSeen.isValid())
        lines << u"Получено %1"_s.arg(item.firstSeen.toLocalTime().toString(u"dd.MM.yyyy HH:mm"_s));
    lines.removeAll(QString());
    return browser::plainToolTip(lines.join(u'\n'));
}

} // namespace

QString noticesButtonCaption(int unread)
{
    return unread > 0 ? u"Уведомления (%1)"_s.arg(unread) : u"Уведомления"_s;
}

NoticesMenu::NoticesMenu(watcher::NotificationWatcher* watcher, Place place, std::function<void()> quit,
                         QObject* parent)
    : QObject(parent)
    , m_watcher(watcher)
    , m_place(place)
    , m_quit(std::move(quit))
    , m_menu(std::make_unique<QMenu>())
{
    m_menu->setToolTipsVisible(true);
    connect(m_watcher->received(), &watcher::ReceivedNotifications::changed, this, &NoticesMenu::rebuildSoon);
    connect(m_watcher, &watcher::NotificationWatcher::switchedOn, this, &NoticesMenu::rebuildSoon);
    rebuild();
}

NoticesMenu::~NoticesMenu() = default;

void NoticesMenu::setSubmenu(QMenu* submenu)
{
    m_submenu = submenu;
    rebuild();
}

void NoticesMenu::rebuildSoon()
{
    // The list changes while an entry's own click runs (the entry counts as read then), and an
    // entry must outlive its click: the menu is built again once the click is over.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QMetaObject::invokeMethod(this, &NoticesMenu::rebuild, Qt::QueuedConnection);
}

void NoticesMenu::rebuild()
{
    m_rebuildPending = false;
    m_menu->clear();
    const QFontMetrics plainMetrics(m_menu->font());
    QFont bold = m_menu->font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);

    const QDateTime now = QDateTime::currentDateTime();
    const QList<watcher::ReceivedNotification>& all = m_watcher->received()->all();
    for (qsizetype i = 0; i < std::min<qsizetype>(all.size(), kShown); ++i) {
        const watcher::ReceivedNotification& item = all.at(i);
        QAction* entry = m_menu->addAction(entryText(item, item.read ? plainMetrics : boldMetrics, now));
        entry->setToolTip(entryToolTip(item));
        if (!item.read)
            entry->setFont(bold);
        connect(entry, &QAction::triggered, m_watcher,
                [watcher = m_watcher, address = item.address] { watcher->open(address); });
    }
    m_menu->addSeparator();
    connect(m_menu->addAction(u"Все уведомления"_s), &QAction::triggered, m_watcher,
            &watcher::NotificationWatcher::openNotificationPage);
    // Also in the window's menu: a desktop without a tray has no other.
    QAction* checkNow = m_menu->addAction(u"Проверить сейчас"_s);
    checkNow->setEnabled(m_watcher->isOn());
    connect(checkNow, &QAction::triggered, m_watcher, &watcher::NotificationWatcher::checkNow);
    if (m_submenu)
        m_menu->addMenu(m_submenu);
    if (m_place != Place::Tray)
        return;
    m_menu->addSeparator();
    QAction* quit = m_menu->addAction(u"Выход"_s);
    if (m_quit)
        connect(quit, &QAction::triggered, this, m_quit);
}

} // namespace orvika::app
