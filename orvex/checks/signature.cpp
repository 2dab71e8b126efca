/*
 * Checks a detached signature file against a text and a list of hexadecimal public keys.
 * signing_key reads the file line by line, trims each line, decodes a line of the right length
 * into a signature, and tries it with each key through libsodium; the first key that verifies is
 * returned as given, and an empty string means no match.
 */
#include "orvex/checks/signature.h"

#include "orvex/checks/hex.h"

#include <sodium.h>

#include <cstddef>

namespace orvex {

namespace {

// Longer signature files are refused outright, before any line is decoded.
constexpr std::size_t longest_signature_file = 4096;

// Decodes exactly 2 * size hexadecimal digits, high half first.
bool decode_hex(const char* text, std::size_t size, unsigned char* out)
{
    for (std::size_t i = 0; i < size; ++i) {
        int high = hex_value(text[2 * i]);
        int low = hex_value(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        out[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return true;
}

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool sodium_ready()
{
    // sodium_init is safe to call from several threads; it returns 1 when an
    // earlier call already set the library up.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

bool parse_key(const std::string& text, std::array<unsigned char, 32>& out)
{
    // A key must be exactly twice as many digits as its bytes, 64 for 32, with no surrounding
    // space.
    return text.size() == 2 * out.size() && decode_hex(text.data(), out.size(), out.data());
}

std::string signing_key(const std::string& text, const std::string& signature_file,
                        const std::vector<std::string>& keys)
{
    // An oversized file, no keys, or a library that failed to start all give the empty string.
    if (signature_file.size() > longest_signature_file || keys.empty() || !sodium_ready()) {
        return {};
    }
    const auto* message = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t line_start = 0;
    // The `<=` reads a last line that has no newline; after a trailing newline it reads one empty
    // line, which is skipped.
    while (line_start <= signature_file.size()) {
        std::size_t line_end = signature_file.find('\n', line_start);
        if (line_end == std::string::npos) {
            line_end = signature_file.size();
        }
        std::size_t first = line_start;
        std::size_t last = line_end;
        while (first < last && is_space(signature_file[first])) {
            ++first;
        }
        while (last > first && is_space(signature_file[last - 1])) {
            --last;
        }
        line_start = line_end + 1;

        unsigned char signature[crypto_sign_BYTES];
        // Lines of any other length, or with a non-hex digit, are skipped rather than failing the
        // check.
        if (last - first != 2 * sizeof signature ||
            !decode_hex(signature_file.data() + first, sizeof signature, signature)) {
            continue;
        }
        // Keys are tried in list order; a key that does not parse is skipped.
        for (const std::string& key_text : keys) {
            std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key{};
            if (!parse_key(key_text, key)) {
                continue;
            }
            // libsodium returns 0 only when the signature verifies over the whole text with this
            // key.
            if (crypto_sign_verify_detached(signature, message, text.size(), key.data()) == 0) {
                return key_text;
            }
        }
    }
    return {};
}

} // namespace orvex
