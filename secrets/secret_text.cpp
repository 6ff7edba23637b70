#include "secret_text.h"

#include "secret_wipe.h"

namespace orvika::secrets {

void wipe(QString& secret) noexcept
{
    if (secret.isDetached()) {
        // Growing to the capacity (no reallocation) brings characters left over from a once
        // longer text into reach as well.
        secret.resize(secret.capacity());
        wipe_memory(secret.data(), std::size_t(secret.size()) * sizeof(QChar));
    }
    secret.clear();
}

void keepSecret(QString& secret, QString text)
{
    wipe(secret);
    if (!text.isDetached())
        text = QString(text.constData(), text.size());
    secret = std::move(text);
}

} // namespace orvika::secrets
