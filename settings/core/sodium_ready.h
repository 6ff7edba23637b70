#pragma once

namespace orvika::settings::detail {

// Initialises libsodium once per process, before its first use; safe to call
// from any thread and as often as needed. Throws std::runtime_error when the
// library cannot start (no source of randomness).
void ensure_sodium_ready();

} // namespace orvika::settings::detail
