#pragma once

#include <QString>

class QWebEngineProfile;

namespace orvika::browser {

// The languages pages are asked for: Russian first, then English.
inline const QString kAcceptLanguage = QStringLiteral("ru-RU,ru;q=0.9,en;q=0.8");

// Russian for what Qt and the browser engine say by themselves: the widgets' standard texts
// (context menus, dialog buttons), the engine's context menu and dialogs, and the pages the
// engine makes of its own (a site that cannot be reached). The engine reads the locale once,
// when its first profile is made: call this before that, once the application object exists.
void useRussianLanguage();

// The profile's pages are asked for in Russian first, then English, and their scripts see
// these languages as the user's.
void askForRussianPages(QWebEngineProfile* profile);

} // namespace orvika::browser
