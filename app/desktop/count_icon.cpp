#include "count_icon.h"

#include <QFont>
#include <QFontMetricsF>
#include <QIconEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvika::app {

namespace {

const QColor kBadge(200, 0, 0);
const QColor kStandIn(128, 0, 0); // where there is no icon to draw on

void drawBadge(QPainter& painter, const QRectF& area, int count)
{
    // Small icons give the badge the larger share, so that a digit stays about nine device
    // pixels high at 16 px. A longer number widens the disc into a pill, up to the icon's width,
    // and only then gets a smaller font.
    const qreal side = std::min(area.width(), area.height());
    const qreal height = side * (side < 40 ? 0.75 : 0.62);
    const QString text = count > 99 ? u"99+"_s : QString::number(count);
    QFont font = painter.font();
    font.setBold(true);
    qreal pixels = height * 0.78;
    const qreal padding = height * 0.2;
    for (;;) {
        font.setPixelSize(std::max(1, int(std::lround(pixels))));
        const qreal width = QFontMetricsF(font).horizontalAdvance(text);
        if (width + padding <= side || pixels <= 4)
            break;
        pixels *= (side - padding) / width;
    }
    const qreal width = std::clamp(QFontMetricsF(font).horizontalAdvance(text) + padding, height, side);
    const QRectF badge(area.right() - width, area.bottom() - height, width, height);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBadge);
    painter.drawRoundedRect(badge, height / 2, height / 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, text);
}

class CountIconEngine final : public QIconEngine
{
public:
    CountIconEngine(QIcon base, int count)
        : m_base(std::move(base))
        , m_count(count)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->drawPixmap(rect,
                            countIconPixmap(m_base, m_count, rect.size(), painter->device()->devicePixelRatioF()));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // QIcon asks for the size in device pixels, with the scale they are for.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal scale) override
    {
        return countIconPixmap(m_base, m_count, (QSizeF(size) / scale).toSize(), scale);
    }

    // The sizes a tray over D-Bus is sent; any other is drawn when asked for.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    }

    QIconEngine* clone() const override { return new CountIconEngine(m_base, m_count); }
    QString key() const override { return u"orvika-count"_s; }

private:
    QIcon m_base;
    int m_count;
};

} // namespace

QIcon countIcon(const QIcon& base, int count)
{
    return QIcon(new CountIconEngine(base, count));
}

QPixmap countIconPixmap(const QIcon& base, int count, QSize size, qreal scale)
{
    const QSize devicePixels = (QSizeF(size) * scale).toSize();
    QPixmap pixmap(devicePixels);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    if (base.isNull()) {
        painter.fillRect(area, kStandIn);
    } else {
        // The icon at the size asked for, from its nearest image; Qt does not scale one up,
        // so a smaller image is scaled here rather than left in a corner.
        const QPixmap image = base.pixmap(size, scale);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(area, image, QRectF(QPointF(0, 0), QSizeF(image.size())));
    }
    if (count > 0)
        drawBadge(painter, area, count);
    return pixmap;
}

} // namespace orvika::app
