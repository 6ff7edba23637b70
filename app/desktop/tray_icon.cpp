#include "tray_icon.h"

#include "notice_text.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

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
    m_icon.setVisible(wanted && QSystemTrayIcon::isSystemTrayAvailable());
}

void TrayIcon::setUnread(int count)
{
    m_unread = count;
    showToolTip();
    m_icon.setIcon(withCount(m_base, count));
}

void TrayIcon::setNote(const QString& note)
{
    m_note = note;
    showToolTip();
}

void TrayIcon::showToolTip()
{
    // Whatever the tooltip will tell, it is cleaned as every notice is; it is plain text.
    QString text = noticeText(u"Непрочитанных уведомлений: %1"_s.arg(m_unread), NoticeTextForm::Plain);
    if (!m_note.isEmpty())
        text += u'\n' + noticeText(m_note, NoticeTextForm::Plain);
    m_icon.setToolTip(text);
}

QIcon TrayIcon::withCount(const QIcon& base, int count)
{
    constexpr int kSide = 64;
    QPixmap pixmap = base.isNull() ? QPixmap(kSide, kSide) : base.pixmap(kSide, kSide);
    if (base.isNull())
        pixmap.fill(QColor(128, 0, 0));
    if (count <= 0)
        return QIcon(pixmap);
    // The number in a red disc in the lower right corner, as desktops show unread counts.
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(kSide * 0.38, kSide * 0.38, kSide * 0.62, kSide * 0.62);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 0, 0));
    painter.drawEllipse(disc);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(count > 99 ? kSide / 5 : kSide / 3);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(disc, Qt::AlignCenter, count > 99 ? u"99+"_s : QString::number(count));
    return QIcon(pixmap);
}

} // namespace orvika::app
