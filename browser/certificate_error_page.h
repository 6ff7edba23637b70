#pragma once

#include <QHash>
#include <QObject>
#include <QUrl>
#include <QWebEngineCertificateError>

class QWebEngineLoadingInfo;
class QWebEnginePage;

namespace orvika::browser {

// Certificate errors are never accepted, so the page does not load; in place of a blank
// page this shows one that says which address failed and why.
class CertificateErrorPage final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CertificateErrorPage)

public:
    explicit CertificateErrorPage(QWebEnginePage* page);

    // "Не удалось открыть <address>: сертификат сайта не принят (<description>)."
    static QString message(const QUrl& address, const QString& description);
    // Why the engine refused a certificate, in our own Russian; the engine's own text, in
    // English, only for a reason this program does not know.
    static QString description(QWebEngineCertificateError::Type type, const QString& engineText);

private:
    void onCertificateError(const QWebEngineCertificateError& error);
    void onLoadingChanged(const QWebEngineLoadingInfo& info);

    QWebEnginePage* m_page;
    // The engine's description of each rejected address, until its load has failed.
    QHash<QUrl, QString> m_rejected;
};

} // namespace orvika::browser
