#ifndef TESTS_SUPPORT_TEST_KEY_H
#define TESTS_SUPPORT_TEST_KEY_H

#include <sodium.h>

#include <string>

namespace kv3test {

// An Ed25519 key pair made for this test run only; nothing secret is kept
// anywhere else.
class TestKey {
public:
    TestKey();
    ~TestKey();
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;

    // The public key as 64 lower-case hexadecimal digits.
    std::string public_hex() const;
    // The signature of `text` as 128 lower-case hexadecimal digits, no line end.
    std::string sign(const std::string& text) const;

private:
    unsigned char public_key[crypto_sign_PUBLICKEYBYTES] = {};
    unsigned char secret_key[crypto_sign_SECRETKEYBYTES] = {};
};

} // namespace kv3test

#endif
