#include <app/desktop/count_icon.h>

#include <QGuiApplication>
#include <QImage>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QColor kIconBlue(29, 78, 137);

// The program's icon as it came before: one image of 32 px, which Qt does not scale up.
QIcon smallIcon()
{
    QPixmap image(32, 32);
    image.fill(kIconBlue);
    return QIcon(image);
}

struct Pixels
{
    double badge = 0;    // share of the icon that is the badge's red
    double digits = 0;   // share that is white, which only the digits are
    double icon = 0;     // share that is the icon's own blue
    int digitHeight = 0; // in device pixels, from the highest white pixel to the lowest
    double moon = 0;     // share that is the quiet mark's yellow crescent
    QRect moonArea;      // where the crescent is
};

Pixels count(const QImage& image)
{
    Pixels pixels;
    const double all = double(image.width()) * image.height();
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 200)
                continue;
            if (c.red() > 150 && c.green() < 70 && c.blue() < 70)
                pixels.badge += 1 / all;
            else if (c.red() > 200 && c.green() > 150 && c.blue() < 150) {
                pixels.moon += 1 / all;
                pixels.moonArea |= QRect(x, y, 1, 1);
            } else if (c.red() > 200 && c.green() > 200 && c.blue() > 200) {
                pixels.digits += 1 / all;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            } else if (std::abs(c.red() - kIconBlue.red()) < 30 && std::abs(c.blue() - kIconBlue.blue()) < 30)
                pixels.icon += 1 / all;
        }
    }
    pixels.digitHeight = std::max(0, bottom - top + 1);
    return pixels;
}

} // namespace

// The unread count on the tray icon at every size and scale a tray asks for: the badge is drawn
// at that size, large enough to read, over the whole icon rather than in a corner of a smaller one.
class CountIconTest final : public QObject
{
    Q_OBJECT

private slots:
    void badge_isLegibleAtEverySizeAndScale_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<int>("unread");
        for (const int side : {16, 22, 32, 64}) {
            for (const qreal scale : {1.0, 1.5, 2.0})
                QTest::addRow("%d px at %.1f", side, scale) << side << scale << 7;
        }
        QTest::newRow("two digits at 16 px") << 16 << 1.0 << 42;
        QTest::newRow("more than 99 at 22 px") << 22 << 1.0 << 150;
    }

    void badge_isLegibleAtEverySizeAndScale()
    {
        QFETCH(int, side);
        QFETCH(qreal, scale);
        QFETCH(int, unread);
        const QIcon icon = orvika::app::countIcon(smallIcon(), unread);
        const QPixmap pixmap = icon.pixmap(QSize(side, side), scale);
        // Drawn at the size asked for, device pixels and all, not scaled from another.
        QCOMPARE(pixmap.size(), (QSizeF(side, side) * scale).toSize());
        const Pixels pixels = count(pixmap.toImage());
        // The badge takes a good part of the icon, its digits are at least seven device pixels
        // high (what a 5 × 7 pixel font needs) and about a third of the icon, and the icon stays
        // the program's.
        const QString figures = u"badge %1, digits %2 (%3 px high), icon %4"_s.arg(pixels.badge)
                                    .arg(pixels.digits)
                                    .arg(pixels.digitHeight)
                                    .arg(pixels.icon);
        QVERIFY2(pixels.badge > 0.2, qPrintable(figures));
        QVERIFY2(pixels.digits > 0.025, qPrintable(figures));
        QVERIFY2(pixels.digitHeight >= std::max(7.0, pixmap.height() * 0.3), qPrintable(figures));
        QVERIFY2(pixels.icon > 0.25, qPrintable(figures));
    }

    void quietMark_standsOppositeTheCount_atEverySizeAndScale_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<int>("unread");
        for (const int side : {16, 22, 32, 64}) {
            for (const qreal scale : {1.0, 2.0})
                QTest::addRow("%d px at %.1f", side, scale) << side << scale << 7;
        }
        QTest::newRow("two digits at 16 px") << 16 << 1.0 << 42;
        QTest::newRow("no count at 22 px") << 22 << 1.0 << 0;
    }

    void quietMark_standsOppositeTheCount_atEverySizeAndScale()
    {
        QFETCH(int, side);
        QFETCH(qreal, scale);
        QFETCH(int, unread);
        const QPixmap pixmap = orvika::app::countIcon(smallIcon(), unread, true).pixmap(QSize(side, side), scale);
        QCOMPARE(pixmap.size(), (QSizeF(side, side) * scale).toSize());
        const Pixels quiet = count(pixmap.toImage());
        const Pixels loud = count(
            orvika::app::countIcon(smallIcon(), unread).pixmap(QSize(side, side), scale).toImage());
        const QString figures = u"crescent %1 in %2,%3 %4 x %5; badge %6 (%7 without the mark), digits %8 px high"_s
                                    .arg(quiet.moon)
                                    .arg(quiet.moonArea.x())
                                    .arg(quiet.moonArea.y())
                                    .arg(quiet.moonArea.width())
                                    .arg(quiet.moonArea.height())
                                    .arg(quiet.badge)
                                    .arg(loud.badge)
                                    .arg(quiet.digitHeight);
        // A crescent of a few pixels even at 16 px, in the top left half, and the count as
        // legible as without it.
        QVERIFY2(quiet.moon * pixmap.width() * pixmap.height() >= 8, qPrintable(figures));
        QVERIFY2(quiet.moonArea.right() < pixmap.width() * 0.6 && quiet.moonArea.bottom() < pixmap.height() * 0.6,
                 qPrintable(figures));
        QVERIFY2(std::abs(quiet.badge - loud.badge) < 0.01, qPrintable(figures));
        QCOMPARE(quiet.digitHeight, loud.digitHeight);
        QCOMPARE(loud.moon, 0.0);
    }

    void noUnread_isTheIconAsItIs_atTheSizeAskedFor()
    {
        const QPixmap pixmap = orvika::app::countIcon(smallIcon(), 0).pixmap(QSize(64, 64));
        QCOMPARE(pixmap.size(), QSize(64, 64));
        const Pixels pixels = count(pixmap.toImage());
        QCOMPARE(pixels.badge, 0.0);
        QCOMPARE(pixels.digits, 0.0);
        QVERIFY(pixels.icon > 0.99);
    }
};

QTEST_MAIN(CountIconTest)
#include "tst_count_icon.moc"
