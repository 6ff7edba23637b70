#include "certificate_error_page.h"

#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

using namespace Qt::StringLiterals;

namespace orvika::browser {

CertificateErrorPage::CertificateErrorPage(QWebEnginePage* page)
    : QObject(page)
    , m_page(page)
{
    connect(page, &QWebEnginePage::certificateError, this, &CertificateErrorPage::onCertificateError);
    connect(page, &QWebEnginePage::loadingChanged, this, &CertificateErrorPage::onLoadingChanged);
}

QString CertificateErrorPage::message(const QUrl& address, const QString& description)
{
    return u"Не удалось открыть %1: сертификат сайта не принят (%2)."_s.arg(address.toDisplayString(), description);
}

void CertificateErrorPage::onCertificateError(const QWebEngineCertificateError& error)
{
    QWebEngineCertificateError rejected(error);
    rejected.rejectCertificate();
    m_rejected.insert(error.url(), error.description());
}

void CertificateErrorPage::onLoadingChanged(const QWebEngineLoadingInfo& info)
{
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus
        || info.errorDomain() != QWebEngineLoadingInfo::CertificateErrorDomain)
        return;
    const QString description = m_rejected.take(info.url());
    const QString text = message(info.url(), description.isEmpty() ? info.errorString() : description);
    // The page is text of our own, without the failed site's origin, so that nothing on it
    // passes for the site's.
    const QString html = u"<!doctype html><html lang=\"ru\"><head><meta charset=\"utf-8\"><title>%1</title></head>"
                         "<body style=\"font-family: sans-serif; margin: 2em\"><p id=\"certificate-error\">%2</p>"
                         "</body></html>"_s.arg(info.url().host().toHtmlEscaped(), text.toHtmlEscaped());
    // Not from inside the engine's own notice of the failed load.
    QTimer::singleShot(0, this, [this, html] { m_page->setHtml(html); });
}

} // namespace orvika::browser
