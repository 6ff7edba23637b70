#pragma once

#include <QString>

namespace orvika::secrets {

// Overwrites the characters of a string that the program alone owns, then empties it. A
// string that shares its characters with another (a box's text) is only let go: those
// characters are not the program's to change, which is why secrets are kept with
// keepSecret().
void wipe(QString& secret) noexcept;

// Makes `secret` hold `text` in characters of its own, wiping what it held before, so that
// wipe() can reach every character later. A text that shares its characters (a box's text)
// is copied; one that is already alone is taken over without a copy.
void keepSecret(QString& secret, QString text);

} // namespace orvika::secrets
