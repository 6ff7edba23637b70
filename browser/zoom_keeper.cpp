#include "zoom_keeper.h"

#include "zoom_and_permission_store.h"

#include <QWebEngineView>

#include <algorithm>
#include <array>
#include <cmath>

namespace orvika::browser {

namespace {

constexpr std::array kLevels{0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0};

bool same(double a, double b)
{
    return std::abs(a - b) < 0.005;
}

} // namespace

ZoomKeeper::ZoomKeeper(QWebEngineView* view, ZoomAndPermissionStore* store)
    : QObject(view)
    , m_view(view)
    , m_store(store)
{
    // The engine may drop the level when a page of another site commits; set it afresh for
    // each page, once at the start and again when it has loaded.
    connect(view, &QWebEngineView::urlChanged, this, &ZoomKeeper::applyStoredLevel);
    connect(view, &QWebEngineView::loadFinished, this, &ZoomKeeper::applyStoredLevel);
    // A level the user forgets gives way at once, on the pages that show it.
    connect(store, &ZoomAndPermissionStore::zoomForgotten, this, &ZoomKeeper::applyStoredLevel);
}

void ZoomKeeper::zoomIn()
{
    const double current = m_view->zoomFactor();
    const auto next = std::find_if(kLevels.begin(), kLevels.end(),
                                   [current](double level) { return level > current && !same(level, current); });
    if (next != kLevels.end())
        setLevel(*next);
}

void ZoomKeeper::zoomOut()
{
    const double current = m_view->zoomFactor();
    const auto next = std::find_if(kLevels.rbegin(), kLevels.rend(),
                                   [current](double level) { return level < current && !same(level, current); });
    if (next != kLevels.rend())
        setLevel(*next);
}

void ZoomKeeper::reset()
{
    setLevel(1.0);
}

void ZoomKeeper::setLevel(double factor)
{
    m_view->setZoomFactor(factor);
    const QString host = m_view->url().host();
    if (!host.isEmpty())
        m_store->setZoom(host, factor);
}

void ZoomKeeper::applyStoredLevel()
{
    const QString host = m_view->url().host();
    const double factor = host.isEmpty() ? 1.0 : m_store->zoom(host).value_or(1.0);
    if (!same(m_view->zoomFactor(), factor))
        m_view->setZoomFactor(factor);
}

} // namespace orvika::browser
