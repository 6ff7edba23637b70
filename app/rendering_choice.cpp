#include "rendering_choice.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <array>

using namespace Qt::StringLiterals;

namespace orvika::app {

namespace {

Q_LOGGING_CATEGORY(renderingLog, "orvika.rendering", QtWarningMsg)

// The environment variables by which Qt lets the user choose how Qt Quick draws, which is
// how the engine's pane draws too.
bool userSetRendering()
{
    for (const char* name : {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "QSG_RHI_BACKEND", "QT_OPENGL"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
}

// GL_RENDERER of the context that Qt shares among all windows, or empty without OpenGL.
QString openGLRenderer()
{
    QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    QOpenGLContext own;
    QOpenGLContext* context = shared;
    if (!context) {
        if (!own.create())
            return {};
        context = &own;
    }
    QOffscreenSurface surface;
    surface.setFormat(context->format());
    surface.create();
    if (!surface.isValid() || !context->makeCurrent(&surface))
        return {};
    const auto* name = reinterpret_cast<const char*>(context->functions()->glGetString(GL_RENDERER));
    const QString renderer = QString::fromLatin1(name ? name : "");
    context->doneCurrent();
    return renderer;
}

} // namespace

bool isSoftwareOpenGL(QStringView glRenderer)
{
    // Mesa's llvmpipe and softpipe, Google's SwiftShader, Mesa's older swrast ("Software
    // Rasterizer"), and Windows's own fallbacks.
    static constexpr std::array<QStringView, 6> kSoftware = {u"llvmpipe",    u"softpipe",
                                                             u"SwiftShader", u"Software Rasterizer",
                                                             u"GDI Generic", u"Microsoft Basic Render Driver"};
    if (glRenderer.trimmed().isEmpty())
        return true;
    for (const QStringView name : kSoftware) {
        if (glRenderer.contains(name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

Rendering chooseRendering(bool userSet, QStringView glRenderer)
{
    if (userSet)
        return Rendering::AsTheUserSet;
    return isSoftwareOpenGL(glRenderer) ? Rendering::Software : Rendering::OpenGL;
}

Rendering useFastestRendering()
{
    QElapsedTimer clock;
    clock.start();
    const bool userSet = userSetRendering();
    const QString renderer = userSet ? QString() : openGLRenderer();
    const Rendering rendering = chooseRendering(userSet, renderer);
    if (rendering == Rendering::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The start-up benchmark reads what the choice cost from this line.
    qCInfo(renderingLog).noquote() << "OpenGL renderer:" << (renderer.isEmpty() ? u"none"_s : renderer)
                                   << "- the pane draws"
                                   << (rendering == Rendering::Software     ? "in software"
                                           : rendering == Rendering::OpenGL ? "through OpenGL"
                                                                            : "as QT_QUICK_BACKEND or QT_OPENGL say")
                                   << "- chosen in" << QString::number(double(clock.nsecsElapsed()) / 1e6, 'f', 1)
                                   << "ms";
    return rendering;
}

} // namespace orvika::app
