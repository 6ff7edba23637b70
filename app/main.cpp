#include "core_dumps.h"
#include "program_parts.h"
#include "site_isolation.h"
#include "ta_form1.h"
#include <app/desktop/single_instance.h>
#include <app/window/error_box.h>
#include <browser/browser_engine.h>
#include <browser/russian_language.h>
#include <browser/spelling.h>
#include <settings/core/settings_file.h>
#include <watcher/notification_watcher.h>

#include <QApplication>
#include <QIcon>
#include <QTextStream>
#include <QWebEngineProfile>

#include <exception>
#include <utility>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    // Before anything secret exists and before the engine starts its helper processes.
    orvika::app::keepSecretsOutOfCoreDumps();
    orvika::app::isolateSitesInTheirOwnProcesses();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"orvika"_s);
    QApplication::setWindowIcon(QIcon(u":/orvika/orvika.png"_s));
    // Before the first box, so that even its button speaks Russian.
    orvika::browser::useRussianLanguage();

    // Before the engine starts, so that a second start ends at once.
    using orvika::app::SingleInstance;
    SingleInstance instance(orvika::settings::settings_file_path());
    switch (instance.start()) {
    case SingleInstance::Start::OnlyCopy:
        break;
    case SingleInstance::Start::RunningCopyAsked:
        return 0;
    case SingleInstance::Start::RunningCopySilent:
        orvika::app::showErrorBox(nullptr,
                                  u"Другая копия программы уже работает с этим файлом настроек и не отвечает"_s);
        return 1;
    }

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
    // for every run, and prints what it announces and then what came in, so that a run without
    // a display shows it.
    QWebEngineProfile profile(u"orvika-sample"_s);
    const QString sampleData = QCoreApplication::applicationDirPath() + u"/profile"_s;
    profile.setPersistentStoragePath(sampleData);
    profile.setCachePath(sampleData + u"/cache"_s);
    bool announced = false;
    orvika::app::setAnnouncementEcho(
        [&announced](const QString& title, const QString& text, const std::function<void()>&) {
            QTextStream(stdout) << "Announced: " << title << ": " << text << Qt::endl;
            announced = true;
        });
#else
    QWebEngineProfile profile(u"orvika"_s);
#endif
    TaForm1 form(QUrl(QStringLiteral(ORVIKA_HOME_URL)), &profile);
    // A later start of the program shows this window as it was, with its tab.
    QObject::connect(&instance, &SingleInstance::comeForwardAsked, &form, [&form] { form.bringForward(false); });
#ifdef ORVIKA_SAMPLE_BUILD
    // Once a check has announced something, what came in, newest first, as the menus list it.
    const orvika::watcher::NotificationWatcher* watcher = form.parts().watcher();
    QObject::connect(watcher, &orvika::watcher::NotificationWatcher::checkFinished, &form, [&announced, watcher] {
        if (!std::exchange(announced, false))
            return;
        QTextStream out(stdout);
        for (const orvika::watcher::ReceivedNotification& item : watcher->received()->all()) {
            out << "Received: " << (item.read ? "read " : "unread ") << item.text << ' '
                << item.address.toDisplayString() << Qt::endl;
        }
    });
#endif
    form.show();
    instance.answerRequests();
    return QApplication::exec();
}
