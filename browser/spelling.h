#pragma once

class QWebEngineProfile;

namespace orvika::browser {

// Text typed into the pages' fields is spell-checked in Russian and English, with
// suggestions in the context menu.
void enableSpelling(QWebEngineProfile* profile);

// Points the engine at the dictionaries the program was installed with. The engine looks
// beside the executable, where a build and a Windows install keep them; an installed Linux
// program keeps them in its data folder instead. Call before the first profile exists.
void useInstalledDictionaries();

} // namespace orvika::browser
