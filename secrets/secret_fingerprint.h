#pragma once

#include <QStringView>

#include <array>

namespace orvika::secrets {

// Tells whether a secret is the one seen before without keeping it: a keyed hash of its
// characters, under a random key made once a run that never leaves the process. Two
// fingerprints of one run are equal exactly when their texts are (but for a hash collision),
// and one alone says nothing of its text to whoever reads it without the key.
class SecretFingerprint final
{
public:
    explicit SecretFingerprint(QStringView secret = {});

    bool operator==(const SecretFingerprint&) const = default;

private:
    std::array<unsigned char, 32> m_hash{};
};

} // namespace orvika::secrets
