#pragma once

class QWebEngineProfile;

namespace orvika::browser {

// Throws, naming what is missing, when the browser engine cannot run here: without its
// helper process every page would fail later, one by one and without a word.
void ensureBrowserEngineAvailable();

// What every page of the profile may reach, whoever shows it (the pane, its separate windows,
// the watcher's hidden page): a local file's page reads no other file and sends nothing to
// the web, and WebRTC offers only the public interface's addresses, so that no page learns
// the machine's local ones (its UDP to a listener on this machine is the engine switches'
// job, see app/engine_switches.h).
void restrictPagesOf(QWebEngineProfile& profile);

} // namespace orvika::browser
