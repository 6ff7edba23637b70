#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

class QWebEnginePage;

namespace orvika::browser {

// What one page step reported back from the page.
struct StepOutcome
{
    bool ok = false; // false: the step failed in the page, or the page went away first
    QVariant value;  // what the step's body returned
    QString error;   // why it failed
};

// The body of a page step kept among the program's resources, e.g. "entry_link".
const QString& stepBody(const QString& name);

// Arguments that hold secrets (the login and password). Their JSON text is written straight
// into the script, whose characters the program alone owns and wipes once the engine has
// taken the script; Qt's JSON classes would leave copies of their own behind.
using SecretArguments = QList<std::pair<QString, const QString*>>;

// Builds the text of one page step: the element operations, then the step's body as a
// function of (dom, args). The arguments travel as JSON, never spliced into the body, so no
// page text or stored setting can change what the script does. The script is built in one
// buffer of its final size, so no reallocation leaves a copy of a secret behind.
QString composeStepScript(const QString& body, const QJsonObject& args, const SecretArguments& secrets = {});

// Reads what runJavaScript handed back for a script made by composeStepScript. An invalid
// result (the page was destroyed before it answered) counts as a failure.
StepOutcome readStepOutcome(const QVariant& result);

// Runs one page step in the page's application world, isolated from the page's own scripts:
// composes its script, hands it to the engine and, when it carries secrets, wipes the
// script's text at once, so that no copy of the program's stays behind. `done` gets the
// outcome whenever the engine answers, also when the page went away first (a failure then);
// its caller guards what it captures.
void runPageStep(QWebEnginePage& page, const QString& body, const QJsonObject& args,
                 std::function<void(const StepOutcome&)> done, const SecretArguments& secrets = {});

} // namespace orvika::browser
