#include "count_icon.h"

#include <QFont>
#include <QFontMetricsF>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvika::app {

namespace {

const QColor kBadge(200, 0, 0);
const QColor kStandIn(128, 0, 0); // where there is no icon to draw on
const QColor kNight(45, 50, 66);
const QColor kMoon(255, 214, 90);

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

// Top left, where the count never is: the count's corner is the one the eye goes to, and a
// mark on top of it would hide the digits. Half the icon at small sizes, so that the crescent
// is more than a speck at 16 px.
void drawQuietMark(QPainter& painter, const QRectF& area)
{
    const qreal side = std::min(area.width(), area.height());
    const qreal diameter = side * (side < 40 ? 0.56 : 0.44);
    const QRectF disc(area.topLeft(), QSizeF(diameter, diameter));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kNight);
    painter.drawEllipse(disc);
    // A moon with a smaller one taken out of it, up and to the right.
    const QRectF moon = disc.adjusted(diameter * 0.1, diameter * 0.1, -diameter * 0.1, -diameter * 0.1);
    QPainterPath crescent;
    crescent.addEllipse(moon);
    QPainterPath bite;
    bite.addEllipse(moon.translated(moon.width() * 0.38, -moon.height() * 0.22));
    painter.setBrush(kMoon);
    painter.drawPath(crescent.subtracted(bite));
}

class CountIconEngine final : public QIconEngine
{
public:
    CountIconEngine(QIcon base, int count, bool quiet)
        : m_base(std::move(base))
        , m_count(count)
        , m_quiet(quiet)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->drawPixmap(
            rect, countIconPixmap(m_base, m_count, rect.size(), painter->device()->devicePixelRatioF(), m_quiet));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // QIcon asks for the size in device pixels, with the scale they are for.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal scale) override
    {
        return countIconPixmap(m_base, m_count, (QSizeF(size) / scale).toSize(), scale, m_quiet);
    }

    // The sizes a tray over D-Bus is sent; any other is drawn when asked for.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    }

    QIconEngine* clone() const override { return new CountIconEngine(m_base, m_count, m_quiet); }
    QString key() const override { return u"orvika-count"_s; }

private:
    QIcon m_base;
    int m_count;
    bool m_quiet;
};

} // namespace

QIcon countIcon(const QIcon& base, int count, bool quiet)
{
    return QIcon(new CountIconEngine(base, count, quiet));
}

QPixmap countIconPixmap(const QIcon& base, int count, QSize size, qreal scale, bool quiet)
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
    if (quiet)
        drawQuietMark(painter, area);
    if (count > 0)
        drawBadge(painter, area, count);
    return pixmap;
}

} // namespace orvika::app
