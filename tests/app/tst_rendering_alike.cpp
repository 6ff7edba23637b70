// The pane drawn through OpenGL and through the software renderer looks the same, the engine's
// PDF viewer included. The way of
// drawing is fixed for a whole process when the engine starts, so the test runs itself twice
// as a drawing child, once each way, and compares what the two drew.

#include "gui_test_main.h"
#include <app/rendering_choice.h>
#include <browser/browser_pane.h>
#include <local_test_site.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

using namespace Qt::StringLiterals;
using orvika::testing::LocalTestSite;

namespace {

const QByteArray kDrawArgument = "--draw-pages-into";

// Every page tells when it has drawn twice since its load: the title becomes "ready".
const QByteArray kReady = "<script>addEventListener('load', () => requestAnimationFrame(() => "
                          "requestAnimationFrame(() => { document.title = 'ready'; })));</script>";

const QByteArray kText = R"html(<!DOCTYPE html><meta charset="utf-8"><body style="font: 15px sans-serif">
<h1>Биржа заданий</h1><p>Новое задание: перевод сайта, <a href="/job">подробнее</a>. Срок — 3 дня.</p>
<ul><li>первый пункт</li><li>второй пункт</li></ul>
<table border="1"><tr><th>№</th><th>Задание</th></tr><tr><td>1</td><td>Логотип для кофейни</td></tr></table>
<form><input value="логин"> <input type="password" value="пароль"> <input type="submit" value="Войти"></form>
<div style="width: 200px; height: 60px; background: linear-gradient(90deg, #800000, #ffcc00)"></div>
)html";

// A CSS animation held still at one moment of its course, so both ways draw the same frame.
const QByteArray kAnimation = R"html(<!DOCTYPE html><meta charset="utf-8"><style>
@keyframes turn { from { transform: translateX(0) rotate(0deg); } to { transform: translateX(300px) rotate(180deg); } }
div { width: 120px; height: 80px; background: #336699; border-radius: 12px; opacity: 0.8;
      animation: turn 2s linear infinite; animation-delay: -0.7s; animation-play-state: paused; }
</style><body><div></div><p style="font: 15px sans-serif">Анимация</p>)html";

// What a page that asks for WebGL gets: written into the page, not compared.
const QByteArray kWebGl = R"html(<!DOCTYPE html><meta charset="utf-8"><body><p id="answer"></p><script>
const gl = document.createElement('canvas').getContext('webgl');
document.getElementById('answer').textContent = gl ? 'WebGL: ' + gl.getParameter(gl.VERSION) : 'WebGL: нет';
</script>)html";

// A document of two pages for the engine's PDF viewer, made here rather than kept as a file.
QByteArray twoPagePdf()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A5));
    QPainter painter(&writer);
    painter.setFont(QFont(u"DejaVu Sans"_s, 24));
    painter.drawText(QRect(0, 0, writer.width(), writer.height() / 3), Qt::AlignCenter, u"Договор, страница 1"_s);
    painter.fillRect(QRect(0, writer.height() / 2, writer.width() / 2, writer.height() / 6), QColor(0x80, 0, 0));
    writer.newPage();
    painter.drawText(QRect(0, 0, writer.width(), writer.height() / 3), Qt::AlignCenter, u"Страница 2"_s);
    painter.end();
    return buffer.data();
}

struct PageCase
{
    QString name;
    QString path;
    qreal zoom = 1.0;
    QString find = {};
    // Pages that say nothing when they are drawn (the PDF viewer's) are waited for until the
    // view shows white paper in the viewer's dark surround.
    bool waitForPaper = false;
};

const QList<PageCase> kPages = {
    {u"text"_s, u"/text"_s},           {u"zoomed"_s, u"/text"_s, 1.5}, {u"found"_s, u"/text"_s, 1.0, u"задание"_s},
    {u"animation"_s, u"/animation"_s}, {u"webgl"_s, u"/webgl"_s},      {u"pdf"_s, u"/document.pdf"_s, 1.0, {}, true},
};

// Grabs the view until grabs in a row agree: the engine hands its frames over on its own
// time, so one grab may still show the frame before. The PDF viewer fills its thumbnails in
// one after another, so it has to hold still for longer.
QImage settledGrab(QWebEngineView& view, bool waitForPaper)
{
    const int agreeing = waitForPaper ? 6 : 1;
    QImage last;
    int same = 0;
    for (int attempt = 0; attempt < 400; ++attempt) {
        QTest::qWait(50);
        QImage now = view.grab().toImage();
        // The viewer draws its dark toolbar and surround around the white paper.
        const bool drawn = !waitForPaper
            || (now.pixelColor(now.width() / 2, now.height() / 2) == Qt::white && now.pixelColor(2, 2) != Qt::white);
        same = drawn && now == last ? same + 1 : 0;
        if (same >= agreeing)
            return now;
        last = std::move(now);
    }
    return last;
}

// The child: draws every page the way the program chooses here, or as QT_QUICK_BACKEND says,
// and saves each as "<name>.png" in `folder`.
int drawPages(int argc, char* argv[], const QString& folder)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    const orvika::app::Rendering rendering = orvika::app::useFastestRendering();
    QTextStream(stdout) << "rendering " << int(rendering) << Qt::endl;
    LocalTestSite site;
    if (!site.start())
        return 3;
    site.setPage(u"/text"_s, kText + kReady);
    site.setPage(u"/animation"_s, kAnimation + kReady);
    site.setPage(u"/webgl"_s, kWebGl + kReady);
    site.setPage(u"/document.pdf"_s, twoPagePdf(), "application/pdf");

    // The program's own pane, with its page settings (the PDF viewer among them).
    QWebEngineProfile profile;
    orvika::browser::BrowserPane view(&profile);
    QWebEnginePage* page = view.page();
    view.resize(640, 400);
    view.show();
    for (const PageCase& shown : kPages) {
        QSignalSpy blank(page, &QWebEnginePage::loadFinished);
        page->setUrl(QUrl(u"about:blank"_s));
        if (!blank.wait(30000))
            return 4;
        page->setZoomFactor(shown.zoom);
        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
        page->setUrl(site.url(shown.path));
        const bool ready = shown.waitForPaper ? loaded.wait(60000)
                                              : QTest::qWaitFor([page] { return page->title() == u"ready"_s; }, 60000);
        if (!ready)
            return 4;
        if (!shown.find.isEmpty()) {
            bool found = false;
            page->findText(shown.find, {}, [&found](const QWebEngineFindTextResult&) { found = true; });
            if (!QTest::qWaitFor([&found] { return found; }, 30000))
                return 5;
        }
        if (!settledGrab(view, shown.waitForPaper).save(QDir(folder).filePath(shown.name + u".png"_s)))
            return 6;
    }
    return 0;
}

// The share of pixels that differ by more than a trace of anti-aliasing.
double differingShare(const QImage& one, const QImage& other)
{
    const QImage a = one.convertToFormat(QImage::Format_RGB32);
    const QImage b = other.convertToFormat(QImage::Format_RGB32);
    qsizetype differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int difference = std::max({std::abs(qRed(rowA[x]) - qRed(rowB[x])),
                                             std::abs(qGreen(rowA[x]) - qGreen(rowB[x])),
                                             std::abs(qBlue(rowA[x]) - qBlue(rowB[x]))});
            differing += difference > 32;
        }
    }
    return double(differing) / double(qsizetype(a.width()) * a.height());
}

} // namespace

class RenderingAlikeTest final : public QObject
{
    Q_OBJECT

    // Runs this program as the drawing child; an empty backend leaves the choice to it.
    static bool draw(const QString& folder, const QByteArray& backend, const QByteArray& scale)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"QT_QUICK_BACKEND"_s);
        if (!backend.isEmpty())
            environment.insert(u"QT_QUICK_BACKEND"_s, QString::fromLatin1(backend));
        if (!scale.isEmpty())
            environment.insert(u"QT_SCALE_FACTOR"_s, QString::fromLatin1(scale));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kDrawArgument), folder});
        if (!child.waitForFinished(240000))
            return false;
        qInfo().noquote() << (backend.isEmpty() ? "chosen:" : backend.constData())
                          << QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
        return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    }

private slots:
    void drawnAlike_data()
    {
        QTest::addColumn<QByteArray>("scale");
        QTest::newRow("scale 1") << QByteArray();
        QTest::newRow("scale 1.5") << QByteArray("1.5");
    }

    void drawnAlike()
    {
        QFETCH(QByteArray, scale);
        QTemporaryDir throughOpenGL;
        QTemporaryDir asChosen;
        QVERIFY(draw(throughOpenGL.path(), "rhi", scale));
        QVERIFY(draw(asChosen.path(), QByteArray(), scale));
        for (const PageCase& shown : kPages) {
            const QImage opengl(QDir(throughOpenGL.path()).filePath(shown.name + u".png"_s));
            const QImage chosen(QDir(asChosen.path()).filePath(shown.name + u".png"_s));
            QVERIFY2(!opengl.isNull() && !chosen.isNull(), qPrintable(shown.name));
            QCOMPARE(chosen.size(), opengl.size());
            // A page that asks for WebGL gets what each way gives; it is drawn, not compared.
            if (shown.name == u"webgl"_s)
                continue;
            const double share = differingShare(opengl, chosen);
            qInfo().noquote() << shown.name << "differs in" << QString::number(share * 100, 'f', 3) << "% of pixels";
            QVERIFY2(share <= 0.002, qPrintable(shown.name));
        }
    }
};

int main(int argc, char* argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == kDrawArgument)
        return drawPages(argc, argv, QString::fromLocal8Bit(argv[2]));
    QApplication application(argc, argv);
    RenderingAlikeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rendering_alike.moc"
