#pragma once

#include <QString>
#include <QStringList>

namespace orvika::app {

// What the command line asks of a start. The program's own options are long ones; Qt takes
// its own (-platform, -style, ...) out of the arguments before the second look, and
// everything after --webEngineArgs is the browser engine's, as Qt WebEngine has it.
struct CommandLine final
{
    bool help = false;
    bool version = false;
    bool minimized = false;
    QString unknown; // the first argument the program does not know; empty when none
};

// `arguments` without the program's own name.
CommandLine readCommandLine(const QStringList& arguments);

QString helpText();
QString versionText();
// What an unknown argument is told, on standard error, before the program ends with status 2.
QString unknownArgumentText(const QString& argument);

} // namespace orvika::app
