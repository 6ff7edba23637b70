#include "command_line.h"
#include "core_dumps.h"
#include "engine_switches.h"
#include "program_parts.h"
#include "rendering_choice.h"
#include "ta_form1.h"
#include <app/desktop/desktop_entry.h>
#include <app/desktop/new_item_sound.h>
#include <app/desktop/single_instance.h>
#include <app/window/error_box.h>
#include <browser/browser_engine.h>
#include <browser/russian_language.h>
#include <browser/spelling.h>
#include <settings/core/settings_file.h>
#include <watcher/notification_watcher.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QIcon>
#include <QLoggingCategory>
#include <QTextStream>
#include <QWebEngineProfile>

#include <exception>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Help and version need no display: they are answered before the application object, which
// would want one, from the arguments as they came. Qt's own options are still among them then,
// so only the second look, at what Qt leaves, judges the rest.
std::optional<int> answerWithoutWindow(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const orvika::app::CommandLine line = orvika::app::readCommandLine(arguments);
    if (!line.help && !line.version)
        return std::nullopt;
    QTextStream(stdout) << (line.help ? orvika::app::helpText() : orvika::app::versionText());
    return 0;
}

// Every size of the icon theme that the program carries.
QIcon programIcon()
{
    QIcon icon;
    QDirIterator images(u":/orvika"_s, {u"orvika.png"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (images.hasNext())
        icon.addFile(images.next());
    return icon;
}

} // namespace

int main(int argc, char* argv[])
{
    if (const std::optional<int> status = answerWithoutWindow(argc, argv))
        return *status;
    // The engine tells every start what it found of the graphics stack; that belongs in a
    // session log only when someone asks for it (QT_LOGGING_RULES and QT_LOGGING_CONF
    // override this).
    QLoggingCategory::setFilterRules(u"qt.webenginecontext.info=false"_s);
    // Before anything secret exists and before the engine starts its helper processes.
    orvika::app::keepSecretsOutOfCoreDumps();
    orvika::app::addEngineSwitches();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"orvika"_s);
    // Before the first window and before the engine starts, which both take it then.
    orvika::app::useFastestRendering();
    const orvika::app::CommandLine commandLine = orvika::app::readCommandLine(QApplication::arguments().mid(1));
    if (!commandLine.unknown.isEmpty()) {
        QTextStream(stderr) << orvika::app::unknownArgumentText(commandLine.unknown);
        return 2;
    }
    QApplication::setWindowIcon(programIcon());
    // The desktop matches the window, the launcher's count and the autostart entry to the
    // program's desktop entry by this id.
    QGuiApplication::setDesktopFileName(orvika::app::desktopEntryId());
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
        orvika::app::showErrorBox(
            nullptr,
            u"Другая копия программы уже работает с этим файлом настроек и не отвечает, "
            u"а её файл блокировки %1 не удаётся убрать"_s.arg(QDir::toNativeSeparators(instance.lockFileName())));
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
            QTextStream(stdout) << "Announced: " << title << ": " << QString(text).replace(u'\n', u"; "_s) << Qt::endl;
            announced = true;
        });
    orvika::app::setSoundEcho([](const QString& what) { QTextStream(stdout) << "Sound: " << what << Qt::endl; });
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
    form.parts().showWindowAtStart(commandLine.minimized);
    instance.answerRequests();
    return QApplication::exec();
}
