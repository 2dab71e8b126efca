/*
 * Tests signing_key, which checks a signature file against a text and a list of trusted public
 * keys. It returns the key, as written in the list, whose signature over the exact text is found,
 * or an empty string if none is. Also tests parse_key, which turns 64 hex digits into 32 bytes.
 * TestKey makes fresh key pairs, signs text and gives its public key in hex.
 */
#include "orvex/checks/signature.h"

#include "tests/support/test_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

using kv3test::TestKey;

// Casts each char to unsigned char before std::toupper, since a negative value other than EOF is
// undefined for it.
std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Two sums-style lines serve as the signed text; the digests in it are never checked.
const std::string sums = "0123abcd  kv3-linux.tar.xz\nfedc9876  kv3-windows.zip\n";

TEST(SigningKey, FindsTheKeyThatSigned)
{
    const TestKey first;
    const TestKey second;
    const TestKey stranger;
    const std::string by_first = first.sign(sums);
    const std::string by_second = second.sign(sums);
    const std::vector<std::string> both = {first.public_hex(), second.public_hex()};

    struct Case {
        const char* what;
        std::string text;
        std::string signature_file;
        std::vector<std::string> keys;
        std::string expected;
    };
    // Taken together, the cases show these rules. A signature line must be exactly 128 hex digits,
    // in either case, and may have blanks before it and a CR after it. Other lines are passed
    // over. The first line that verifies under any listed key wins, whatever the order of the
    // keys. List entries that are not 64 hex digits are skipped. The text must match byte for
    // byte, so an added LF or CR LF fails it.
    const Case cases[] = {
        {"one line, no line feed", sums, by_first, both, first.public_hex()},
        {"ends with a line feed", sums, by_second + "\n", both, second.public_hex()},
        {"signature in capitals", sums, upper(by_first), both, first.public_hex()},
        {"key in capitals is returned as written", sums, by_first,
         {upper(first.public_hex())}, upper(first.public_hex())},
        {"leading blanks and CR LF line ends", sums, "made by the release job\r\n  \t" + by_first + "\r\n",
         both, first.public_hex()},
        {"comment line before the signature", sums, "signed by the release robot\n" + by_second,
         both, second.public_hex()},
        {"first line wins over key order", sums, by_second + "\n" + by_first + "\n",
         {first.public_hex(), second.public_hex()}, second.public_hex()},
        {"line by an unknown key is passed over", sums, stranger.sign(sums) + "\n" + by_first, both,
         first.public_hex()},
        {"invalid key in the list is skipped", sums, by_first,
         {first.public_hex().substr(1), "zz" + first.public_hex().substr(2), first.public_hex()},
         first.public_hex()},
        {"127 digits", sums, by_first.substr(1), both, ""},
        {"129 digits", sums, by_first + "0", both, ""},
        {"one letter outside a to f", sums, "g" + by_first.substr(1), both, ""},
        {"text with one byte more", sums + "\n", by_first, both, ""},
        {"text with CR LF instead of LF", "0123abcd  kv3-linux.tar.xz\r\nfedc9876  kv3-windows.zip\r\n",
         by_first, both, ""},
        {"signed by nobody trusted", sums, stranger.sign(sums), both, ""},
        {"empty key list", sums, by_first, {}, ""},
        {"every key 63 digits", sums, by_first, {first.public_hex().substr(0, 63)}, ""},
        {"empty signature file", sums, "", both, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::signing_key(c.text, c.signature_file, c.keys), c.expected) << c.what;
    }
}

TEST(SigningKey, SignatureFileOfMoreThan4096BytesIsRefusedWhole)
{
    const TestKey key;
    const std::string line = key.sign(sums) + "\n";
    // A valid first line, then a comment that pads the file to the size.
    auto padded_to = [&](std::size_t size) { return line + std::string(size - line.size(), '#'); };

    const std::string at_limit = padded_to(4096);
    ASSERT_EQ(at_limit.size(), 4096u);
    // A file of exactly 4096 bytes is still read.
    EXPECT_EQ(orvex::signing_key(sums, at_limit, {key.public_hex()}), key.public_hex());

    const std::string over_limit = padded_to(4097);
    // At 4097 bytes the file is refused even though its first line is valid.
    EXPECT_EQ(orvex::signing_key(sums, over_limit, {key.public_hex()}), "");
}

TEST(ParseKey, AcceptsExactly64HexDigitsOfEitherCase)
{
    const std::string key = "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";
    struct Case {
        std::string text;
        bool accepted;
    };
    // Only exactly 64 hex digits are accepted, with upper and lower case mixed; a trailing blank
    // or a non-hex letter fails.
    const Case cases[] = {
        {key, true},
        {key.substr(1), false},
        {key + "0", false},
        {"g" + key.substr(1), false},
        {key.substr(0, 63) + " ", false},
        {"", false},
    };
    for (const Case& c : cases) {
        std::array<unsigned char, 32> out{};
        EXPECT_EQ(orvex::parse_key(c.text, out), c.accepted) << c.text;
    }
    // Digits are read in pairs, first pair first: "00" gives out[0] 0x00, "11" gives out[1] 0x11,
    // and the final "FF" gives out[31] 0xff.
    std::array<unsigned char, 32> out{};
    ASSERT_TRUE(orvex::parse_key(key, out));
    EXPECT_EQ(out[0], 0x00);
    EXPECT_EQ(out[1], 0x11);
    EXPECT_EQ(out[31], 0xff);
}

} // namespace
