/*
 * Turns a named step's JavaScript into a self-contained script, runs it in a page and turns the
 * engine's answer into a StepOutcome. Control goes from runPageStep through composeStepScript to
 * the engine, and the answer comes back later through readStepOutcome to the caller's callback.
 * The wrapper written around the body and the reader agree on one object, with ok and either value
 * or error.
 */
#include "page_script.h"

#include <secrets/secret_text.h>

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <QWebEngineScript>

using namespace Qt::StringLiterals;

namespace orvika::browser {

const QString& stepBody(const QString& name)
{
    // Read once each; the scripts are part of the program and never change while it runs.
    static QHash<QString, QString> bodies;
    auto found = bodies.find(name);
    if (found == bodies.end()) {
        QFile file(u":/orvika/scripts/"_s + name + u".js"_s);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("a page script is missing from the program's resources");
        // A name is read from the resources on its first request only; later calls find its text
        // here.
        found = bodies.insert(name, QString::fromUtf8(file.readAll()));
    }
    return *found;
}

namespace {

const QChar kHexDigits[] = {u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7',
                            u'8', u'9', u'a', u'b', u'c', u'd', u'e', u'f'};

bool needsEscape(QChar c)
{
    return c == u'"' || c == u'\\' || c.unicode() < 0x20;
}

// The length of the text as a JSON string, quotes included: a backslash before a quote or a
// backslash, six characters (\u00XX) for a control character.
qsizetype jsonStringLength(QStringView text)
{
    // Counts what appendJsonString writes, so the two must change together: a"b takes 2 + 1 + 2 +
    // 1 = 6.
    qsizetype length = 2;
    for (QChar c : text)
        length += !needsEscape(c) ? 1 : c.unicode() < 0x20 ? 6 : 2;
    return length;
}

void appendJsonString(QString& out, QStringView text)
{
    out.append(u'"');
    for (QChar c : text) {
        if (!needsEscape(c)) {
            out.append(c);
        } else if (c.unicode() >= 0x20) {
            out.append(u'\\');
            out.append(c);
        } else {
            out.append(u"\\u00"_s);
            out.append(kHexDigits[c.unicode() >> 4]);
            out.append(kHexDigits[c.unicode() & 0xf]);
        }
    }
    out.append(u'"');
}

} // namespace

QString composeStepScript(const QString& body, const QJsonObject& args, const SecretArguments& secrets)
{
    // The body must use return to give a value, and the operations' text must define dom. What the
    // body throws becomes an error text, but a syntax error stops the whole script before the try
    // can run.
    const QString head = u"(function (args) {\n'use strict';\n"_s + stepBody(u"dom_operations"_s)
        + u"\ntry {\nreturn { ok: true, value: (function (dom, args) {\n"_s + body
        + u"\n})(dom, args) };\n} catch (e) {\n"
          u"return { ok: false, error: String(e && e.message !== undefined ? e.message : e) };\n}\n})("_s;
    // The plain arguments' object, its closing brace left off so that the secrets can follow.
    QString argsJson = QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact));
    // With args {"a":1} this leaves {"a":1, then a secret adds ,"name":"text" and the tail closes
    // both object and call.
    argsJson.chop(1);
    const QString tail = u"});"_s;

    qsizetype length = head.size() + argsJson.size() + tail.size();
    for (const auto& [name, value] : secrets)
        length += jsonStringLength(name) + 1 + jsonStringLength(*value) + 1;

    QString script;
    script.reserve(length);
    script.append(head);
    script.append(argsJson);
    bool first = args.isEmpty();
    for (const auto& [name, value] : secrets) {
        if (!first)
            script.append(u',');
        first = false;
        appendJsonString(script, name);
        script.append(u':');
        appendJsonString(script, *value);
    }
    script.append(tail);
    Q_ASSERT(script.size() == length);
    return script;
}

StepOutcome readStepOutcome(const QVariant& result)
{
    // An invalid result converts to an empty map, so it fails the check for ok below.
    const QVariantMap map = result.toMap();
    if (!map.contains(u"ok"_s))
        return {false, {}, u"страница не ответила"_s};
    StepOutcome outcome;
    outcome.ok = map.value(u"ok"_s).toBool();
    outcome.value = map.value(u"value"_s);
    outcome.error = map.value(u"error"_s).toString();
    return outcome;
}

void runPageStep(QWebEnginePage& page, const QString& body, const QJsonObject& args,
                 std::function<void(const StepOutcome&)> done, const SecretArguments& secretArgs)
{
    QString script = composeStepScript(body, args, secretArgs);
    // The engine answers asynchronously, so the callback owns done.
    page.runJavaScript(script, QWebEngineScript::ApplicationWorld,
                       [done = std::move(done)](const QVariant& result) { done(readStepOutcome(result)); });
    if (!secretArgs.isEmpty())
        secrets::wipe(script);
}

} // namespace orvika::browser
