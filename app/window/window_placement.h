#pragma once

#include "window_frame.h"
#include "window_rules.h"

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace orvika::app {

// The main window's size and place on the screen beyond the position rule: the outer size it
// opens with (laid out, or as saved), whether it opens maximized, and the fit into the screen
// that holds it, at start and whenever it moves to another screen. Loading and saving reach it
// as the options form's WindowFrame.
class WindowPlacement final : public QObject, public WindowFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowPlacement)

public:
    explicit WindowPlacement(QWidget* window);

    // The outer size (frame and caption bar included) that the window is to have.
    QSize outerSize() const { return m_outerSize; }
    // Gives the window that outer size, as far as the window system has told its frame yet.
    void applyOuterSize();
    // Moves the window, frame included, into the available area of the screen that holds its
    // centre, and makes it smaller only where it still does not fit (fitIntoScreen). The window's
    // resize rule then sizes the pane.
    void fitIntoScreen();
    // Maximizes the window if the settings said so; once, after the fit, so that the size it is
    // restored to fits as well.
    void applyOpeningState();

    QRect normalFrame() const override;
    bool isMaximized() const override;
    void setOuterWidth(int width) override;
    void setOuterHeight(int height) override;
    void openMaximized() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMargins frameMargins() const;
    bool inNormalState() const;

    QWidget* m_window;
    QSize m_outerSize = kLaidOutOuterSize;
    // The outer frame of the normal state, last seen in it; what a maximized window goes back to,
    // frame included even where the window system takes a maximized window's borders away.
    QRect m_normalFrame;
    bool m_openMaximized = false;
    bool m_applyWhenNormal = false;
    bool m_followingScreens = false;
};

} // namespace orvika::app
