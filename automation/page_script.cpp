#include "page_script.h"

#include <QFile>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace orvika::automation {

namespace {

const QString& domOperations()
{
    static const QString text = [] {
        QFile file(u":/orvika/automation/dom_operations.js"_s);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("the element operations are missing from the program's resources");
        return QString::fromUtf8(file.readAll());
    }();
    return text;
}

} // namespace

QString composeStepScript(const QString& body, const QJsonObject& args)
{
    const QString argsJson = QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact));
    return u"(function (args) {\n'use strict';\n"_s + domOperations()
        + u"\ntry {\nreturn { ok: true, value: (function (dom, args) {\n"_s + body
        + u"\n})(dom, args) };\n} catch (e) {\n"
          u"return { ok: false, error: String(e && e.message !== undefined ? e.message : e) };\n}\n})("_s
        + argsJson + u");"_s;
}

StepOutcome readStepOutcome(const QVariant& result)
{
    const QVariantMap map = result.toMap();
    if (!map.contains(u"ok"_s))
        return {false, {}, u"the page did not answer"_s};
    StepOutcome outcome;
    outcome.ok = map.value(u"ok"_s).toBool();
    outcome.value = map.value(u"value"_s);
    outcome.error = map.value(u"error"_s).toString();
    return outcome;
}

} // namespace orvika::automation
