#include "window_placement.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace orvika::app {

WindowPlacement::WindowPlacement(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

QMargins WindowPlacement::frameMargins() const
{
    return m_window->windowHandle() ? m_window->windowHandle()->frameMargins() : QMargins();
}

bool WindowPlacement::inNormalState() const
{
    return !(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

void WindowPlacement::applyOuterSize()
{
    // A maximized window has the size the window system gives it. It takes the outer size when
    // it is restored: resizing it now could take it out of its state, and its normal size would
    // keep the frame it was given before the frame was known.
    if (!inNormalState()) {
        m_applyWhenNormal = true;
        return;
    }
    m_applyWhenNormal = false;
    // Qt sizes the client area; the outer size counts the frame, which the window system reports
    // only once the window has one (zero before the first show).
    m_window->resize(m_outerSize.shrunkBy(frameMargins()));
}

void WindowPlacement::fitIntoScreen()
{
    const QRect frame = m_window->frameGeometry();
    const QSize minimum = m_window->minimumSize().expandedTo(m_window->minimumSizeHint()).grownBy(frameMargins());
    const std::optional<QRect> fitted = orvika::app::fitIntoScreen(frame.topLeft(), frame.size(), minimum,
                                                                   screenAreas());
    if (fitted && *fitted != frame) {
        m_outerSize = fitted->size();
        m_window->move(fitted->topLeft());
        applyOuterSize();
    }
    // A window that opens maximized has not been seen in its normal state yet.
    if (inNormalState())
        m_normalFrame = fitted.value_or(frame);
}

void WindowPlacement::applyOpeningState()
{
    if (m_openMaximized)
        m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
}

QRect WindowPlacement::normalFrame() const
{
    if (inNormalState() || !m_normalFrame.isValid())
        return m_window->frameGeometry();
    return m_normalFrame;
}

bool WindowPlacement::isMaximized() const
{
    return m_window->isMaximized();
}

void WindowPlacement::setOuterWidth(int width)
{
    m_outerSize.setWidth(width);
    applyOuterSize();
}

void WindowPlacement::setOuterHeight(int height)
{
    m_outerSize.setHeight(height);
    applyOuterSize();
}

void WindowPlacement::openMaximized()
{
    m_openMaximized = true;
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // The window's own window exists from its first show on. A window that another screen
        // now holds fits into that one, after the move that took it there has been handled.
        if (!m_followingScreens && m_window->windowHandle()) {
            m_followingScreens = true;
            connect(
                m_window->windowHandle(), &QWindow::screenChanged, this,
                [this] {
                    if (inNormalState())
                        fitIntoScreen();
                },
                Qt::QueuedConnection);
        }
        break;
    case QEvent::WindowStateChange:
        // After the window system has put the window back to its normal place.
        if (m_applyWhenNormal && inNormalState()) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_applyWhenNormal && inNormalState())
                        applyOuterSize();
                },
                Qt::QueuedConnection);
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (inNormalState())
            m_normalFrame = m_window->frameGeometry();
        break;
    default:
        break;
    }
    return false;
}

} // namespace orvika::app
