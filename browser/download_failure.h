#pragma once

#include <QString>

#include <optional>

class QWebEngineDownloadRequest;

namespace orvika::browser {

// Why a download the user gave a place did not end well, in the window's words ("на диске
// нет места"; the engine's own are English); nothing while it goes on or once it is saved.
std::optional<QString> downloadFailure(const QWebEngineDownloadRequest& download);

// Cancels a download at the user's word, which is no failure.
void cancelAsTheUserAsked(QWebEngineDownloadRequest& download);

} // namespace orvika::browser
