#include "gui_test_main.h"
#include <app/rendering_choice.h>

#include <QQuickWindow>

using namespace Qt::StringLiterals;
using orvika::app::Rendering;

// How the pane is drawn: the rule on OpenGL's own name for its renderer, the user's setting
// before it, and the choice made on this display, whose OpenGL is Mesa's llvmpipe as under
// every virtual display.
class RenderingChoiceTest final : public QObject
{
    Q_OBJECT

private slots:
    void rule_data()
    {
        QTest::addColumn<bool>("userSet");
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<Rendering>("rendering");

        QTest::newRow("Mesa llvmpipe") << false << u"llvmpipe (LLVM 15.0.6, 256 bits)"_s << Rendering::Software;
        QTest::newRow("Mesa softpipe") << false << u"softpipe"_s << Rendering::Software;
        QTest::newRow("SwiftShader") << false << u"Google SwiftShader"_s << Rendering::Software;
        QTest::newRow("old Mesa swrast") << false << u"Software Rasterizer"_s << Rendering::Software;
        QTest::newRow("Windows without a driver") << false << u"GDI Generic"_s << Rendering::Software;
        QTest::newRow("Windows basic display") << false << u"Microsoft Basic Render Driver"_s << Rendering::Software;
        QTest::newRow("no OpenGL at all") << false << QString() << Rendering::Software;
        QTest::newRow("Intel") << false << u"Mesa Intel(R) UHD Graphics 620 (KBL GT2)"_s << Rendering::OpenGL;
        QTest::newRow("AMD") << false << u"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)"_s
                             << Rendering::OpenGL;
        QTest::newRow("NVIDIA") << false << u"NVIDIA GeForce GTX 1650/PCIe/SSE2"_s << Rendering::OpenGL;
        QTest::newRow("virtual machine with a GPU of its host")
            << false << u"virgl (Mesa Intel(R) Xe Graphics)"_s << Rendering::OpenGL;
        QTest::newRow("the user's setting over software OpenGL") << true << u"llvmpipe"_s << Rendering::AsTheUserSet;
        QTest::newRow("the user's setting over a GPU") << true << u"NVIDIA GeForce"_s << Rendering::AsTheUserSet;
    }

    void rule()
    {
        QFETCH(bool, userSet);
        QFETCH(QString, renderer);
        QFETCH(Rendering, rendering);
        QCOMPARE(orvika::app::chooseRendering(userSet, renderer), rendering);
    }

    // Made once per process, as at the program's start: first with the user's own setting,
    // which is left alone, then without it, on this display's software OpenGL.
    void choice_onThisDisplay()
    {
        // The scene graph's backend is what the engine asks when it starts.
        qputenv("QT_QUICK_BACKEND", "rhi");
        QCOMPARE(orvika::app::useFastestRendering(), Rendering::AsTheUserSet);
        QCOMPARE(QQuickWindow::sceneGraphBackend(), QString());
        qunsetenv("QT_QUICK_BACKEND");
        QCOMPARE(orvika::app::useFastestRendering(), Rendering::Software);
        QCOMPARE(QQuickWindow::sceneGraphBackend(), u"software"_s);
    }
};

ORVIKA_GUI_TEST_MAIN(RenderingChoiceTest)
#include "tst_rendering_choice.moc"
