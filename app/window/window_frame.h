#pragma once

#include <QRect>

namespace orvika::app {

// The window's place beyond its position, as the options keep it: its outer size (frame
// included) and whether it is maximized. The window implements it, so that the options form
// knows nothing of screens and frames.
class WindowFrame
{
public:
    // The position and outer size of the normal state, which a maximized window goes back to.
    virtual QRect normalFrame() const = 0;
    virtual bool isMaximized() const = 0;
    // The outer size the window is to open with, one side at a time, as the file gives them.
    virtual void setOuterWidth(int width) = 0;
    virtual void setOuterHeight(int height) = 0;
    virtual void openMaximized() = 0;

protected:
    ~WindowFrame() = default;
};

} // namespace orvika::app
