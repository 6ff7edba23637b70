#include "download_failure.h"

#include <QWebEngineDownloadRequest>

using namespace Qt::StringLiterals;

namespace orvika::browser {

namespace {

QString interruptionText(QWebEngineDownloadRequest::DownloadInterruptReason reason)
{
    using Reason = QWebEngineDownloadRequest::DownloadInterruptReason;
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

} // namespace

std::optional<QString> downloadFailure(const QWebEngineDownloadRequest& download)
{
    switch (download.state()) {
    case QWebEngineDownloadRequest::DownloadInterrupted:
        return interruptionText(download.interruptReason());
    case QWebEngineDownloadRequest::DownloadCancelled:
        // Once the user has given a place, nobody but the engine cancels: it does so when it
        // cannot make the folder.
        return u"папку не удалось создать"_s;
    default:
        return std::nullopt;
    }
}

} // namespace orvika::browser
