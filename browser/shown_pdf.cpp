#include "shown_pdf.h"

#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>

using namespace Qt::StringLiterals;

namespace orvika::browser {

namespace {

// The viewer's document is the PDF's own (contentType "application/pdf"); fetching its address
// again hands back the bytes, which the script leaves in its world for the program to pick up.
// A server that never finishes gives up after 30 s, so that printing is never held for ever.
constexpr QStringView kStartFetch = uR"js((() => {
    if (document.contentType !== 'application/pdf')
        return false;
    window.orvikaShownPdf = { state: 'loading' };
    const giveUp = new AbortController();
    setTimeout(() => giveUp.abort(), 30000);
    fetch(location.href, { credentials: 'include', signal: giveUp.signal })
        .then(response => response.ok ? response.arrayBuffer() : Promise.reject(response.status))
        .then(buffer => {
            const bytes = new Uint8Array(buffer);
            let binary = '';
            for (let at = 0; at < bytes.length; at += 0x8000)
                binary += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
            window.orvikaShownPdf = { state: 'done', data: btoa(binary) };
        }, () => { window.orvikaShownPdf = { state: 'failed' }; });
    return true;
})())js";

// A page that went elsewhere meanwhile has no fetch of ours: that is a failure, not a wait.
constexpr QStringView kPickUp = uR"js((() => {
    const shown = window.orvikaShownPdf;
    if (!shown)
        return '';
    if (shown.state === 'loading')
        return null;
    delete window.orvikaShownPdf;
    return shown.state === 'done' ? shown.data : '';
})())js";

constexpr auto kPickUpInterval = std::chrono::milliseconds(50);

void pickUp(QPointer<QWebEnginePage> page, std::function<void(std::optional<QByteArray>)> done)
{
    if (!page) {
        done(std::nullopt);
        return;
    }
    page->runJavaScript(kPickUp.toString(), QWebEngineScript::ApplicationWorld,
                        [page, done = std::move(done)](const QVariant& result) mutable {
                            if (result.isNull()) {
                                // The script answers only once its fetch has settled.
                                QTimer::singleShot(kPickUpInterval, page,
                                                   [page, done = std::move(done)]() mutable { pickUp(page, done); });
                                return;
                            }
                            const QByteArray data = QByteArray::fromBase64(result.toString().toLatin1());
                            done(data.isEmpty() ? std::nullopt : std::optional<QByteArray>(data));
                        });
}

} // namespace

void fetchShownPdf(QWebEnginePage* page, std::function<void(std::optional<QByteArray>)> done)
{
    QPointer<QWebEnginePage> guarded(page);
    page->runJavaScript(kStartFetch.toString(), QWebEngineScript::ApplicationWorld,
                        [guarded, done = std::move(done)](const QVariant& started) mutable {
                            if (!started.toBool())
                                done(std::nullopt);
                            else
                                pickUp(guarded, std::move(done));
                        });
}

bool printPdf(const QByteArray& pdf, QPrinter& printer)
{
    // Loading from a file is synchronous and says why it failed.
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush())
        return false;
    QPdfDocument document;
    if (document.load(file.fileName()) != QPdfDocument::Error::None || document.pageCount() < 1)
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0 && !printer.newPage())
            return false;
        // At its own size, or smaller to fit the printer's page; never distorted.
        QSizeF size = document.pagePointSize(page) * printer.resolution() / 72.0;
        if (size.isEmpty())
            size = area.size();
        if (size.width() > area.width() || size.height() > area.height())
            size.scale(area.size(), Qt::KeepAspectRatio);
        const QImage image = document.render(page, size.toSize());
        painter.drawImage(QRect(QPoint(0, 0), size.toSize()), image);
    }
    return painter.end();
}

} // namespace orvika::browser
