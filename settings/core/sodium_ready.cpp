#include "sodium_ready.h"

#include <sodium.h>

#include <stdexcept>

namespace orvika::settings::detail {

void ensure_sodium_ready()
{
    // A function-local static runs sodium_init exactly once, even when two
    // threads get here together.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("Не удалось запустить библиотеку шифрования");
}

} // namespace orvika::settings::detail
