/*
 * Out-of-line members of the per-run Ed25519 test key: libsodium makes the pair, the secret half
 * is wiped on destruction, and results are hex text.
 */
#include "tests/support/test_key.h"

#include "tests/support/hex_text.h"

#include <gtest/gtest.h>

namespace kv3test {

TestKey::TestKey()
{
    EXPECT_GE(sodium_init(), 0);
    crypto_sign_keypair(public_key, secret_key);
}

TestKey::~TestKey() { sodium_memzero(secret_key, sizeof secret_key); }

std::string TestKey::public_hex() const { return to_hex(public_key, sizeof public_key); }

std::string TestKey::sign(const std::string& text) const
{
    unsigned char signature[crypto_sign_BYTES] = {};
    // A detached signature holds only the crypto_sign_BYTES signature, so its length needs no
    // output pointer.
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                         secret_key);
    return to_hex(signature, sizeof signature);
}

} // namespace kv3test
