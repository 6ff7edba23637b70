#pragma once

#include "page_script.h"

#include <QString>
#include <QUrl>

namespace orvika::browser {

// For a page that never finishes loading (one resource of it never answers): whether the
// document shown is the one the page was asked to load and its elements are there, so that
// a step may stop the loading and act on it as it is. While the server has not answered,
// the page's address already names the document asked for and the one shown is still the one
// before; only a document at that address counts.

// The body of the page step that looks.
const QString& documentArrivalStep();
// Reads its answer.
bool documentHasArrived(const StepOutcome& looked, const QUrl& asked);

} // namespace orvika::browser
