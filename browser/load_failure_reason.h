#pragma once

#include <QString>
#include <QWebEngineLoadingInfo>

#include <optional>

namespace orvika::browser {

// Why a page did not load, in the words the window uses ("соединение отклонено"), from the
// engine's error domain and code. Nothing for a failure that is nobody's fault (a load that a
// newer one or the program itself cut short) or that has a page of its own (a refused
// certificate); "ошибка <code>" for a failure without words of its own.
std::optional<QString> loadFailureReason(QWebEngineLoadingInfo::ErrorDomain domain, int code);
// The same for the load that `info` tells of, when it failed with nothing of the server's in
// the page's place, so that the engine shows an error page of its own. Nothing for a load that
// has not failed, or whose failure the server's own page shows (a 401 with the sign-in form, a
// 404 with the site's text).
std::optional<QString> loadFailureReason(const QWebEngineLoadingInfo& info);

// "Сайт недоступен: <reason>": what the window and the program's own error page say when a
// page of the site does not load.
QString siteUnreachableText(const QString& reason);

} // namespace orvika::browser
