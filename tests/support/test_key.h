// An Ed25519 key pair made for one test run only, to sign SHA256SUMS and
// catalogs the way a release does. Never a committed key.
#ifndef TESTS_SUPPORT_TEST_KEY_H
#define TESTS_SUPPORT_TEST_KEY_H

#include "tests/support/hex_text.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>

namespace kv3test {

struct TestKey {
    TestKey()
    {
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(public_key, secret_key);
    }
    ~TestKey() { sodium_memzero(secret_key, sizeof secret_key); }
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;

    std::string public_hex() const { return to_hex(public_key, sizeof public_key); }

    // The signature line of a ".sig" file for `text`.
    std::string sign(const std::string& text) const
    {
        unsigned char signature[crypto_sign_BYTES] = {};
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                             secret_key);
        return to_hex(signature, sizeof signature) + "\n";
    }

    unsigned char public_key[crypto_sign_PUBLICKEYBYTES] = {};
    unsigned char secret_key[crypto_sign_SECRETKEYBYTES] = {};
};

}  // namespace kv3test

#endif
