/*
 * Tests what the player is told and how curl is found and used. exit_words turns an exit code into
 * a phrase. failure_words turns an error text into one of five sentences by the words it contains.
 * host_of picks the host part of an address. live_check reads KV3_LIVE_CHECK, and find_curl looks
 * for curl only at fixed places.
 */
#include "net/process/player_words.h"

#include "tests/support/env_var.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/transfers/curl_program.h"

namespace {

TEST(PlayerWords, ExitCodes)
{
    // Codes 1 to 255 mean an error exit. 0, negative values (ends by a signal) and 256 count as
    // unexpected stops. Of the large codes, the first two get the missing-file sentence and the
    // third does not.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "stopped unexpectedly"},
        {-1, "stopped unexpectedly"},
        {-11, "stopped unexpectedly"},
        {1, "closed with an error"},
        {255, "closed with an error"},
        {256, "stopped unexpectedly"},
        {static_cast<int>(0xC000007Bu), "is missing a file it needs; reinstalling it may help"},
        {static_cast<int>(0xC0000135u), "is missing a file it needs; reinstalling it may help"},
        {static_cast<int>(0xC0000005u), "stopped unexpectedly"},
    };
    for (const auto& [code, words] : cases) {
        EXPECT_EQ(sdlfe::exit_words(code), words) << code;
    }
}

TEST(PlayerWords, FailureTexts)
{
    const std::string damaged = "The file arrived damaged";
    const std::string no_room = "There is no room for it on the disk";
    const std::string not_writable = "Its folder can't be written";
    const std::string canceled = "It was canceled";
    const std::string network = "It can't be downloaded right now (check the internet connection)";
    // The cases show that the match ignores case and that "sha" counts in "bad sha", "sha1:" and
    // "SHA-256" but not inside host names. A write-permission error outranks "canceled". An empty
    // or unrecognised text gives the network sentence.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", network},
        {"it does not MATCH", damaged},
        {"does not match its SHA256SUMS line", damaged},
        {"SHA-256 differs", damaged},
        {"bad sha", damaged},
        {"sha1: wrong", damaged},
        {"got 10 bytes, not 20", damaged},
        {"checksum wrong", damaged},
        {"write failed: No space left on device", no_room},
        {"ENOSPC", no_room},
        {"Permission denied", not_writable},
        {"read-only file system", not_writable},
        {"canceled, then access denied", not_writable},
        {"canceled", canceled},
        {"Could not resolve host: sharepoint.example", network},
        {"Failed to connect to sha.example.net port 443", network},
        {"Failed to connect to sha-mirror.net", network},
        {"Failed to connect to files.marshall.example", network},
        {"the server did not answer in time", network},
    };
    for (const auto& [text, words] : cases) {
        EXPECT_EQ(sdlfe::failure_words(text), words) << text;
    }
}

TEST(CurlProgram, HostOf)
{
    // The host is the text between "://" and the next '/', with any port kept. file addresses give
    // "file", and a text without a scheme comes back unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://example.org/owner/repo/releases", "example.org"},
        {"https://example.org", "example.org"},
        {"http://127.0.0.1:8080/x", "127.0.0.1:8080"},
        {"file:///tmp/sources.json", "file"},
        {"file://host/x", "file"},
        {"no scheme here", "no scheme here"},
        {"", ""},
    };
    for (const auto& [address, host] : cases) {
        EXPECT_EQ(sdlfe::host_of(address), host) << address;
    }
}

TEST(CurlProgram, LiveCheckNeedsExactlyOne)
{
    // Only the exact value "1" turns the live check on. Anything else, or an unset variable,
    // leaves it off.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"1", true}, {"true", false}, {"01", false}, {"1 ", false}, {"", false}, {nullptr, false},
    };
    for (const auto& [value, live] : cases) {
        if (value != nullptr) {
            setenv("KV3_LIVE_CHECK", value, 1);
        } else {
            unsetenv("KV3_LIVE_CHECK");
        }
        EXPECT_EQ(sdlfe::live_check(), live) << (value != nullptr ? value : "(unset)");
    }
    unsetenv("KV3_LIVE_CHECK");
}

TEST(CurlProgram, FoundAtAFixedPlace)
{
    // An empty path means curl is at none of the places searched, so the test is skipped rather
    // than failed.
    const std::string found = sdlfe::find_curl().string();
    const std::vector<std::string> places = {"/usr/bin/curl", "/bin/curl", "/usr/local/bin/curl"};
    if (found.empty()) {
        GTEST_SKIP() << "no curl installed";
    }
    EXPECT_NE(std::find(places.begin(), places.end(), found), places.end()) << found;
    // PATH plays no part.
    const kv3test::EnvVar path("PATH", "/nonexistent");
    EXPECT_EQ(sdlfe::find_curl().string(), found);
}

} // namespace
