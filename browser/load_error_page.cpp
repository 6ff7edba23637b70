#include "load_error_page.h"

#include "load_failure_reason.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

using namespace Qt::StringLiterals;

namespace orvika::browser {

namespace {

// The address as a JavaScript string literal that no markup can end early.
QString scriptString(const QUrl& address)
{
    const QByteArray array =
        QJsonDocument(QJsonArray{address.toString(QUrl::FullyEncoded)}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2)).replace(u'<', u"\\u003c"_s);
}

} // namespace

LoadErrorPage::LoadErrorPage(QWebEnginePage* page, SitePredicate isSitePage)
    : QObject(page)
    , m_page(page)
    , m_isSitePage(std::move(isSitePage))
{
    connect(page, &QWebEnginePage::loadingChanged, this, &LoadErrorPage::onLoadingChanged);
}

QString LoadErrorPage::html(const QUrl& address, const QString& reason)
{
    return htmlWithHeading(siteUnreachableText(reason), address);
}

QString LoadErrorPage::htmlWithHeading(const QString& heading, const QUrl& address)
{
    // Text of our own under no address of the site's, so that nothing on it passes for the
    // site's: the sign-in steps find nothing here and the origin rule never holds.
    return u"<!doctype html><html lang=\"ru\"><head><meta charset=\"utf-8\"><title>%1</title></head>"
           "<body style=\"font-family: sans-serif; margin: 2em\">"
           "<h1 id=\"load-error\" style=\"font-size: 1.3em\">%1</h1>"
           "<p>Не удалось открыть <span id=\"address\">%2</span>.</p>"
           "<p><button id=\"retry\" type=\"button\">%3</button></p>"
           "<script>document.getElementById('retry').onclick = () => location.replace(%4);</script>"
           "</body></html>"_s.arg(heading.toHtmlEscaped(), address.toDisplayString().toHtmlEscaped(),
                                  kRetryCaption.toString(), scriptString(address));
}

void LoadErrorPage::onLoadingChanged(const QWebEngineLoadingInfo& info)
{
    const std::optional<QString> reason = loadFailureReason(info);
    if (!reason || !m_isSitePage(info.url()))
        return;
    const QUrl address = info.url();
    const QString html = LoadErrorPage::html(address, *reason);
    // Not from inside the engine's own notice of the failed load.
    QTimer::singleShot(0, this, [this, address, html, reason = *reason] {
        m_page->setHtml(html);
        emit shown(address, reason);
    });
}

} // namespace orvika::browser
