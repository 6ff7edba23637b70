/*
 * Words the reason why a download did not end well, and tells the user's own cancel from the
 * engine's. Both cancels leave the request in the same state, so the user's is marked with a
 * dynamic property on the request itself, which downloadFailure reads back.
 */
#include "download_failure.h"

#include <QVariant>
#include <QWebEngineDownloadRequest>

using namespace Qt::StringLiterals;

namespace orvika::browser {

namespace {

QString interruptionText(QWebEngineDownloadRequest::DownloadInterruptReason reason)
{
    using Reason = QWebEngineDownloadRequest::DownloadInterruptReason;
    // Several engine reasons share one text; those without a case, FileFailed among them, are told
    // as a write error.
    switch (reason) {
    case Reason::FileAccessDenied:
        return u"нет доступа к папке"_s;
    case Reason::FileNoSpace:
        return u"на диске нет места"_s;
    case Reason::FileNameTooLong:
        return u"слишком длинное имя файла"_s;
    case Reason::FileTooLarge:
        return u"файл слишком велик для диска"_s;
    case Reason::FileVirusInfected:
    case Reason::FileBlocked:
    case Reason::FileSecurityCheckFailed:
        return u"файл заблокирован"_s;
    case Reason::NetworkFailed:
    case Reason::NetworkTimeout:
    case Reason::NetworkDisconnected:
    case Reason::NetworkServerDown:
    case Reason::NetworkInvalidRequest:
        return u"сбой сети"_s;
    case Reason::ServerFailed:
    case Reason::ServerBadContent:
    case Reason::ServerUnauthorized:
    case Reason::ServerCertProblem:
    case Reason::ServerForbidden:
    case Reason::ServerUnreachable:
        return u"сервер не отдал файл"_s;
    default:
        return u"ошибка записи файла"_s;
    }
}

// Set on a download the user cancelled.
constexpr const char* kCancelledByUser = "orvikaCancelledByUser";

} // namespace

void cancelAsTheUserAsked(QWebEngineDownloadRequest& download)
{
    // The mark goes on before the cancel: a listener to the state change, such as DownloadList,
    // asks downloadFailure for the reason and would otherwise be told that the folder could not be
    // made.
    download.setProperty(kCancelledByUser, true);
    download.cancel();
}

std::optional<QString> downloadFailure(const QWebEngineDownloadRequest& download)
{
    switch (download.state()) {
    case QWebEngineDownloadRequest::DownloadInterrupted:
        return interruptionText(download.interruptReason());
    case QWebEngineDownloadRequest::DownloadCancelled:
        // Once the user has given a place, nobody but the user and the engine cancels: the
        // engine does so when it cannot make the folder.
        if (download.property(kCancelledByUser).toBool())
            return std::nullopt;
        return u"папку не удалось создать"_s;
    default:
        return std::nullopt;
    }
}

} // namespace orvika::browser
