/*
 * Refuses the certificate errors of a page and shows a page of its own in place of the load that
 * failed. Two signals of the page drive it: certificateError rejects the certificate and files the
 * reason under the address, and loadingChanged, on the failed load, takes that reason out again
 * and builds the HTML from it. The hash between the two is the state they share, so the reason is
 * found only if the rejection came first and for the same address.
 */
#include "certificate_error_page.h"

#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

using namespace Qt::StringLiterals;

namespace orvika::browser {

// The page becomes the parent and deletes this object along with itself, so m_page is used without
// a null check.
CertificateErrorPage::CertificateErrorPage(QWebEnginePage* page)
    : QObject(page)
    , m_page(page)
{
    connect(page, &QWebEnginePage::certificateError, this, &CertificateErrorPage::onCertificateError);
    connect(page, &QWebEnginePage::loadingChanged, this, &CertificateErrorPage::onLoadingChanged);
}

QString CertificateErrorPage::message(const QUrl& address, const QString& description)
{
    // Both markers are filled in one pass: an address with %2F in it keeps that text, while a
    // second, chained arg would put the description there.
    return u"Не удалось открыть %1: сертификат сайта не принят (%2)."_s.arg(address.toDisplayString(), description);
}

// The type comes from the error itself or is cast from a load's error code; a number that matches
// no case ends in the default branch.
QString CertificateErrorPage::description(QWebEngineCertificateError::Type type, const QString& engineText)
{
    using Error = QWebEngineCertificateError;
    switch (type) {
    case Error::SslPinnedKeyNotInCertificateChain:
        return u"ключ сайта не тот, что закреплён за ним"_s;
    case Error::CertificateCommonNameInvalid:
        return u"сертификат выдан на другое имя"_s;
    case Error::CertificateDateInvalid:
        return u"срок действия сертификата истёк или ещё не наступил"_s;
    case Error::CertificateAuthorityInvalid:
        return u"сертификат выдан центром сертификации, которому нет доверия"_s;
    case Error::CertificateContainsErrors:
        return u"сертификат содержит ошибки"_s;
    case Error::CertificateNoRevocationMechanism:
        return u"у сертификата нет способа проверить, не отозван ли он"_s;
    case Error::CertificateUnableToCheckRevocation:
        return u"не удалось проверить, не отозван ли сертификат"_s;
    case Error::CertificateRevoked:
        return u"сертификат отозван"_s;
    case Error::CertificateInvalid:
        return u"сертификат недействителен"_s;
    case Error::CertificateWeakSignatureAlgorithm:
        return u"сертификат подписан ненадёжным алгоритмом"_s;
    case Error::CertificateNonUniqueName:
        return u"сертификат выдан на имя, которое в сети не единственно"_s;
    case Error::CertificateWeakKey:
        return u"ключ сертификата слишком слаб"_s;
    case Error::CertificateNameConstraintViolation:
        return u"имя сайта нарушает ограничения центра сертификации"_s;
    case Error::CertificateValidityTooLong:
        return u"срок действия сертификата слишком долог"_s;
    case Error::CertificateTransparencyRequired:
        return u"сертификат не опубликован в журналах прозрачности сертификатов"_s;
    case Error::CertificateSymantecLegacy:
        return u"сертификат выдан прежними центрами Symantec, которым больше нет доверия"_s;
    case Error::CertificateKnownInterceptionBlocked:
        return u"соединение перехватывает программа, известная как опасная"_s;
    case Error::SslObsoleteVersion:
        return u"сайт защищает соединение устаревшей версией TLS"_s;
    default:
        // A reason that a later engine knows and this program does not.
        break;
    }
    return engineText;
}

void CertificateErrorPage::onCertificateError(const QWebEngineCertificateError& error)
{
    // The signal hands over a const reference, and rejecting needs an object that is not const;
    // the copy stands for the same pending error.
    QWebEngineCertificateError rejected(error);
    rejected.rejectCertificate();
    // A second error for the same address replaces the reason filed before it.
    m_rejected.insert(error.url(), description(error.type(), error.description()));
}

void CertificateErrorPage::onLoadingChanged(const QWebEngineLoadingInfo& info)
{
    // The signal also tells of starts, stops, successes and failures of other kinds, which leave
    // m_rejected as it is.
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus
        || info.errorDomain() != QWebEngineLoadingInfo::CertificateErrorDomain)
        return;
    // The load's error code is the engine's certificate error code.
    QString reason = m_rejected.take(info.url());
    // take returns an empty string when nothing was filed under this exact address.
    if (reason.isEmpty())
        reason = description(QWebEngineCertificateError::Type(info.errorCode()), info.errorString());
    const QString text = message(info.url(), reason);
    // The page is text of our own, without the failed site's origin, so that nothing on it
    // passes for the site's.
    const QString html = u"<!doctype html><html lang=\"ru\"><head><meta charset=\"utf-8\"><title>%1</title></head>"
                         "<body style=\"font-family: sans-serif; margin: 2em\"><p id=\"certificate-error\">%2</p>"
                         "</body></html>"_s.arg(info.url().host().toHtmlEscaped(), text.toHtmlEscaped());
    // Not from inside the engine's own notice of the failed load.
    QTimer::singleShot(0, this, [this, html] { m_page->setHtml(html); });
}

} // namespace orvika::browser
