#pragma once

namespace orvika::browser {

// Throws, naming what is missing, when the browser engine cannot run here: without its
// helper process every page would fail later, one by one and without a word.
void ensureBrowserEngineAvailable();

} // namespace orvika::browser
