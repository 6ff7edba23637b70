#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

namespace orvika::automation {

// What one page step reported back from the page.
struct StepOutcome
{
    bool ok = false;  // false: the step failed in the page, or the page went away first
    QVariant value;   // what the step's body returned
    QString error;    // why it failed
};

// The body of a page step kept among the program's resources, e.g. "entry_link".
const QString& stepBody(const QString& name);

// Builds the text of one page step: the element operations, then the step's body as a
// function of (dom, args). The arguments travel as JSON, never spliced into the body, so no
// page text or stored setting can change what the script does.
QString composeStepScript(const QString& body, const QJsonObject& args);

// Reads what runJavaScript handed back for a script made by composeStepScript. An invalid
// result (the page was destroyed before it answered) counts as a failure.
StepOutcome readStepOutcome(const QVariant& result);

} // namespace orvika::automation
