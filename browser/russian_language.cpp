#include "russian_language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWebEngineProfile>

using namespace Qt::StringLiterals;

namespace orvika::browser {

void useRussianLanguage()
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // The engine takes its own language from the default locale, whatever the system's is.
    QLocale::setDefault(russian);
    // Qt's translations of its widgets and of the engine's menus and dialogs, as the system's
    // Qt keeps them; a Windows deployment merges those of the modules it brings into one.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const auto install = [&russian, &folder](const QString& catalog) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(russian, catalog, u"_"_s, folder))
            return QCoreApplication::installTranslator(translator);
        delete translator;
        return false;
    };
    const bool widgets = install(u"qtbase"_s);
    const bool engine = install(u"qtwebengine"_s);
    if ((!widgets || !engine) && !install(u"qt"_s))
        qWarning("orvika: русских переводов Qt нет в %s; его собственные тексты останутся английскими",
                 qUtf8Printable(QDir::toNativeSeparators(folder)));
}

void askForRussianPages(QWebEngineProfile* profile)
{
    profile->setHttpAcceptLanguage(kAcceptLanguage);
}

} // namespace orvika::browser
