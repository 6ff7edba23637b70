#include <browser/browser_engine.h>
#include "core_dumps.h"
#include "error_box.h"
#include "program_parts.h"
#include <browser/russian_language.h>
#include <browser/spelling.h>
#include "ta_form1.h"

#include <QApplication>
#include <QIcon>
#include <QTextStream>
#include <QWebEngineProfile>

#include <exception>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    // Before anything secret exists and before the engine starts its helper processes.
    orvika::app::keepSecretsOutOfCoreDumps();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"orvika"_s);
    QApplication::setWindowIcon(QIcon(u":/orvika/orvika.png"_s));
    // Before the first box, so that even its button speaks Russian.
    orvika::browser::useRussianLanguage();

    try {
        orvika::browser::ensureBrowserEngineAvailable();
    } catch (const std::exception& error) {
        orvika::app::showErrorBox(nullptr, QString::fromUtf8(error.what()));
        return 1;
    }

    orvika::browser::useInstalledDictionaries();
    // The profile outlives the window and every page in it.
#ifdef ORVIKA_SAMPLE_BUILD
    // The sample build keeps its browser data beside itself, where the run script clears it
    // for every run, and prints what it announces, so that a run without a display shows it.
    QWebEngineProfile profile(u"orvika-sample"_s);
    const QString sampleData = QCoreApplication::applicationDirPath() + u"/profile"_s;
    profile.setPersistentStoragePath(sampleData);
    profile.setCachePath(sampleData + u"/cache"_s);
    orvika::app::setAnnouncementEcho([](const QString& title, const QString& text, const std::function<void()>&) {
        QTextStream(stdout) << "Announced: " << title << ": " << text << Qt::endl;
    });
#else
    QWebEngineProfile profile(u"orvika"_s);
#endif
    TaForm1 form(QUrl(QStringLiteral(ORVIKA_HOME_URL)), &profile);
    form.show();
    return QApplication::exec();
}
