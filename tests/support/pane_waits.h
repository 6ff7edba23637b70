#pragma once

#include <browser/browser_pane.h>

#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace orvika::testing {

inline constexpr int kPageTimeoutMs = 30000;

// Navigates and waits until the page has finished loading.
inline bool loadAndWait(browser::BrowserPane& pane, const QUrl& url)
{
    QSignalSpy finished(&pane, &QWebEngineView::loadFinished);
    pane.navigate(url.toString());
    return finished.wait(kPageTimeoutMs) && pane.isDocumentComplete();
}

// Waits until the pane has finished loading a page at this address.
inline bool waitForPageAt(browser::BrowserPane& pane, const QUrl& url)
{
    return QTest::qWaitFor([&pane, url] { return pane.isDocumentComplete() && pane.url() == url; }, kPageTimeoutMs);
}

// Triggers one of the page's actions (Back, Forward, Reload, ...), which must load a page, and
// waits until the pane shows the page at `landsOn`.
inline bool pageActionAndWait(browser::BrowserPane& pane, QWebEnginePage::WebAction action, const QUrl& landsOn)
{
    QSignalSpy finished(&pane, &QWebEngineView::loadFinished);
    pane.triggerPageAction(action);
    return finished.wait(kPageTimeoutMs) && waitForPageAt(pane, landsOn);
}

// Runs one page step and waits for what it reports.
inline browser::StepOutcome runStepAndWait(browser::BrowserPane& pane, const QString& body,
                                           const QJsonObject& args = {})
{
    std::optional<browser::StepOutcome> outcome;
    pane.runStep(body, args, &pane, [&outcome](const browser::StepOutcome& result) { outcome = result; });
    if (!QTest::qWaitFor([&outcome] { return outcome.has_value(); }, kPageTimeoutMs))
        return {false, {}, QStringLiteral("the step did not answer in time")};
    return *outcome;
}

// Reads something off the page in the pane: what the step returned, or why it failed.
inline QVariant readPage(browser::BrowserPane& pane, const QString& body)
{
    const browser::StepOutcome outcome = runStepAndWait(pane, body);
    return outcome.ok ? outcome.value : QVariant(outcome.error);
}

} // namespace orvika::testing
