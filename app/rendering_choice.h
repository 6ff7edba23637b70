#pragma once

#include <QString>
#include <QStringView>

namespace orvika::app {

// How the browser pane's frames are put on the screen.
enum class Rendering {
    // Through OpenGL, as the engine does by default: fastest where a GPU serves.
    OpenGL,
    // Through Qt Quick's software renderer: where OpenGL is itself drawn by the CPU (llvmpipe
    // and its kin, as virtual machines and remote desktops have it) or missing, every frame
    // would otherwise go through a software OpenGL as well, for nothing.
    Software,
    // The user's own QT_QUICK_BACKEND or QT_OPENGL says how; the program leaves it to them.
    AsTheUserSet,
};

// True for the OpenGL renderers that draw on the CPU, by the name OpenGL gives for itself
// (GL_RENDERER), and for no renderer at all (empty).
[[nodiscard]] bool isSoftwareOpenGL(QStringView glRenderer);

// The rule: the user's own setting first, else software where OpenGL is software or absent.
[[nodiscard]] Rendering chooseRendering(bool userSetRendering, QStringView glRenderer);

// Asks OpenGL for its renderer, once, and makes the choice take effect for the whole program.
// Call it after the application object is built and before the first window or browser page:
// the engine takes its way of drawing when it starts. Returns what was chosen.
Rendering useFastestRendering();

} // namespace orvika::app
