#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

class QPrinter;
class QWebEnginePage;

namespace orvika::browser {

// The bytes of the PDF document a page shows in the engine's viewer, fetched again through
// the page itself (its cookies and cache), in a script world of the program's own. `done`
// gets nullopt at once when the page shows no PDF, and later when the fetch fails.
void fetchShownPdf(QWebEnginePage* page, std::function<void(std::optional<QByteArray>)> done);

// Prints every page of a PDF document on `printer`, each fitted to the printer's page;
// false when the bytes are no PDF Qt can read or the printer cannot be painted on.
bool printPdf(const QByteArray& pdf, QPrinter& printer);

} // namespace orvika::browser
