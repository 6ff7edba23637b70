/*
 * Turns a page step into script text, and the page's raw answer into a StepOutcome.
 * composeStepScript wraps the body so that what it returns or throws comes back as an object with
 * ok, value or error, the keys that readStepOutcome looks up.
 */
#include "page_script.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace orvika::automation {

const QString& stepBody(const QString& name)
{
    // Read once each; the scripts are part of the program and never change while it runs.
    static QHash<QString, QString> bodies;
    auto found = bodies.find(name);
    if (found == bodies.end()) {
        QFile file(u":/orvika/automation/"_s + name + u".js"_s);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("a page script is missing from the program's resources");
        found = bodies.insert(name, QString::fromUtf8(file.readAll()));
    }
    return *found;
}

QString composeStepScript(const QString& body, const QJsonObject& args)
{
    const QString argsJson = QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact));
    // The body is a function of its own inside the try, so its return ends only itself: the body
    // "return 1;" gives { ok: true, value: 1 }.
    return u"(function (args) {\n'use strict';\n"_s + stepBody(u"dom_operations"_s)
        + u"\ntry {\nreturn { ok: true, value: (function (dom, args) {\n"_s + body
        + u"\n})(dom, args) };\n} catch (e) {\n"
          u"return { ok: false, error: String(e && e.message !== undefined ? e.message : e) };\n}\n})("_s
        + argsJson + u");"_s;
}

StepOutcome readStepOutcome(const QVariant& result)
{
    const QVariantMap map = result.toMap();
    // A result that is no map converts to an empty one and ends here too.
    if (!map.contains(u"ok"_s))
        return {false, {}, u"the page did not answer"_s};
    StepOutcome outcome;
    outcome.ok = map.value(u"ok"_s).toBool();
    outcome.value = map.value(u"value"_s);
    outcome.error = map.value(u"error"_s).toString();
    return outcome;
}

} // namespace orvika::automation
