#include "tray_icon.h"

#include "count_icon.h"
#include "notice_text.h"

#include <QApplication>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace orvika::app {

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent)
    , m_base(QApplication::windowIcon())
{
    setUnread(0);
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit clicked();
    });
}

void TrayIcon::setWanted(bool wanted)
{
    // Not only where a tray is there now: on X11 Qt docks a visible icon into a tray that
    // comes later, as one does when the program and the panel both start with the session.
    // Elsewhere it has no way to hear of one, and says so in the log at every try.
    const bool trayMayCome = QGuiApplication::platformName() == "xcb"_L1;
    m_icon.setVisible(wanted && (trayMayCome || QSystemTrayIcon::isSystemTrayAvailable()));
}

bool TrayIcon::desktopHasTray()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::setUnread(int count)
{
    m_unread = count;
    showToolTip();
    showIcon();
}

void TrayIcon::setNote(const QString& note)
{
    m_note = note;
    showToolTip();
}

void TrayIcon::setQuiet(const QString& stateText)
{
    const bool wasQuiet = !m_quiet.isEmpty();
    m_quiet = stateText;
    showToolTip();
    if (wasQuiet != !m_quiet.isEmpty())
        showIcon();
}

void TrayIcon::showIcon()
{
    m_icon.setIcon(countIcon(m_base, m_unread, !m_quiet.isEmpty()));
}

void TrayIcon::showToolTip()
{
    // Whatever the tooltip will tell, it is cleaned as every notice is; it is plain text.
    QString text = noticeText(u"Непрочитанных уведомлений: %1"_s.arg(m_unread), NoticeTextForm::Plain);
    if (!m_quiet.isEmpty())
        text += u'\n' + noticeText(m_quiet, NoticeTextForm::Plain);
    if (!m_note.isEmpty())
        text += u'\n' + noticeText(m_note, NoticeTextForm::Plain);
    m_icon.setToolTip(text);
}

} // namespace orvika::app
