/*
 * Turns on spell checking for a profile and tells the engine, through an environment variable,
 * where an installed program's dictionaries are.
 */
#include "spelling.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineProfile>

using namespace Qt::StringLiterals;

namespace orvika::browser {

void enableSpelling(QWebEngineProfile* profile)
{
    profile->setSpellCheckLanguages({u"ru-RU"_s, u"en-US"_s});
    profile->setSpellCheckEnabled(true);
}

void useInstalledDictionaries()
{
    static constexpr char kVariable[] = "QTWEBENGINE_DICTIONARIES_PATH";
    const QDir programFolder(QCoreApplication::applicationDirPath());
    // A value already in the environment, or a folder beside the executable, takes precedence.
    if (qEnvironmentVariableIsSet(kVariable) || programFolder.exists(u"qtwebengine_dictionaries"_s))
        return;
    const QFileInfo installed(programFolder.filePath(u"../share/orvika/qtwebengine_dictionaries"_s));
    // A missing folder leaves the variable unset.
    if (installed.isDir())
        qputenv(kVariable, QFile::encodeName(installed.canonicalFilePath()));
}

} // namespace orvika::browser
