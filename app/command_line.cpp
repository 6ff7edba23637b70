/*
 * Sorts the arguments into a CommandLine and builds the texts that go with it. Nothing is printed
 * or ended here: the caller reads the flags and decides what to do with them.
 */
#include "command_line.h"

using namespace Qt::StringLiterals;

namespace orvika::app {

// Flags add up in any order, so --help and --version can both come back set, and a repeated flag
// changes nothing. Matching is exact and case-sensitive: "--Help" ends up in unknown.
CommandLine readCommandLine(const QStringList& arguments)
{
    CommandLine line;
    for (const QString& argument : arguments) {
        // Has to come before the other tests: with "--minimized --webEngineArgs --foo" the result
        // is minimized set and unknown empty, as the engine's --foo is not looked at.
        if (argument == "--webEngineArgs"_L1)
            break;
        if (argument == "--help"_L1 || argument == "-h"_L1)
            line.help = true;
        else if (argument == "--version"_L1)
            line.version = true;
        else if (argument == "--minimized"_L1)
            line.minimized = true;
        else if (line.unknown.isEmpty())
            line.unknown = argument;
    }
    return line;
}

QString helpText()
{
    return u"Использование: orvika [ПАРАМЕТР]…\n"
           u"Показывает сайт биржи в окне браузера, сам выполняет вход с сохранёнными логином\n"
           u"и паролем и следит за уведомлениями сайта.\n"
           u"\n"
           u"Параметры:\n"
           u"  --minimized             запуститься свёрнутым: в трей, где он есть, иначе\n"
           u"                          в панель задач (как с параметром «запускать свёрнутым»)\n"
           u"  -h, --help              показать эту справку и выйти\n"
           u"      --version           показать версию и выйти\n"
           u"  --webEngineArgs АРГ…    передать всё, что дальше, браузерному движку\n"
           u"\n"
           u"Принимаются и общие параметры Qt (например, -platform, -style).\n"
           u"Настройки: orvika.ini рядом с программой или в ~/.config/orvika/.\n"_s;
}

QString versionText()
{
    // ORVIKA_VERSION has to be a string literal macro, since QStringLiteral works only on
    // literals.
    return u"orvika %1\n"_s.arg(QStringLiteral(ORVIKA_VERSION));
}

QString unknownArgumentText(const QString& argument)
{
    return u"orvika: неизвестный параметр «%1»\nСправка: orvika --help\n"_s.arg(argument);
}

} // namespace orvika::app
