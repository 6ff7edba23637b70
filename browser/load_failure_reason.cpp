#include "load_failure_reason.h"

using namespace Qt::StringLiterals;

namespace orvika::browser {

namespace {

// The engine's network error codes (Chromium's net error list) that the window puts in words.
enum NetError : int {
    Aborted = -3,
    TimedOut = -7,
    SocketNotConnected = -15,
    BlockedByClient = -20,
    NetworkChanged = -21,
    ConnectionClosed = -100,
    ConnectionReset = -101,
    ConnectionRefused = -102,
    ConnectionAborted = -103,
    ConnectionFailed = -104,
    NameNotResolved = -105,
    InternetDisconnected = -106,
    AddressUnreachable = -109,
    ConnectionTimedOut = -118,
    NameResolutionFailed = -137,
    CacheMiss = -400,
    DnsTimedOut = -803,
};

std::optional<QString> networkFailureReason(int code)
{
    switch (code) {
    case Aborted:
    case BlockedByClient:
        // A newer load, a download or the program itself stopped this one: the page is fine.
        return std::nullopt;
    case CacheMiss:
        // A page that a form post produced, reached again by Back or Forward: the engine's
        // own page offers to send the form again, and a reload there asks first.
        return std::nullopt;
    case InternetDisconnected:
    case NetworkChanged:
    case AddressUnreachable:
    case SocketNotConnected:
    case ConnectionFailed:
    case ConnectionClosed:
    case ConnectionReset:
    case ConnectionAborted:
        return u"нет соединения"_s;
    case NameNotResolved:
    case NameResolutionFailed:
        return u"имя сайта не найдено"_s;
    case ConnectionRefused:
        return u"соединение отклонено"_s;
    case TimedOut:
    case ConnectionTimedOut:
    case DnsTimedOut:
        return u"время ожидания истекло"_s;
    default:
        return u"ошибка %1"_s.arg(code);
    }
}

} // namespace

std::optional<QString> loadFailureReason(QWebEngineLoadingInfo::ErrorDomain domain, int code)
{
    switch (domain) {
    case QWebEngineLoadingInfo::NoErrorDomain:
    case QWebEngineLoadingInfo::CertificateErrorDomain:
        return std::nullopt;
    case QWebEngineLoadingInfo::HttpStatusCodeDomain:
        // The server answered, with a status that says it failed.
        return u"ошибка %1"_s.arg(code);
    case QWebEngineLoadingInfo::InternalErrorDomain:
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
    case QWebEngineLoadingInfo::HttpErrorDomain:
    case QWebEngineLoadingInfo::FtpErrorDomain:
    case QWebEngineLoadingInfo::DnsErrorDomain:
        break;
    }
    return networkFailureReason(code);
}

std::optional<QString> loadFailureReason(const QWebEngineLoadingInfo& info)
{
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus || !info.isErrorPage())
        return std::nullopt;
    return loadFailureReason(info.errorDomain(), info.errorCode());
}

QString siteUnreachableText(const QString& reason)
{
    return u"Сайт недоступен: "_s + reason;
}

} // namespace orvika::browser
