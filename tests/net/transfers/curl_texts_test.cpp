/*
 * Checks two curl helpers. curl_error_text turns curl's captured error output and exit code into a
 * short message. curl_protocols picks the protocol list curl may use for an address, which depends
 * on whether the KV3_DOWNLOAD_LOCAL_HTTP variable is set.
 */
#include "net/transfers/curl_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// One row holds the text curl wrote, its exit code and the message expected. The code appears in
// the message only when nothing is left of the text after cleaning, as with "" and 56 giving "curl
// stopped (56)".
struct CleanCase {
    char const* captured;
    int code;
    char const* expected;
};

TEST(CurlErrorText, CleansCurlsMessage)
{
    CleanCase const cases[] = {
        {"curl: (22) The requested URL returned error: 404\n", 22, "The requested URL returned error: 404"},
        {"curl: (18) transfer closed with 10 bytes remaining to read\r\n\r\n", 18,
         "transfer closed with 10 bytes remaining to read"},
        {"(7) Failed to connect", 7, "Failed to connect"},
        {"curl: no number here\n", 3, "no number here"},
        // Only a leading "(...) " part is the error number.
        {"curl: a (note) inside", 3, "a (note) inside"},
        {"(no closing", 3, "(no closing"},
        {"", 56, "curl stopped (56)"},
        {"\r\n", 6, "curl stopped (6)"},
        {"curl: ", 28, "curl stopped (28)"},
        {"curl: (35) ", 35, "curl stopped (35)"},
        {"curl could not be started (no such file)", -1, "curl could not be started (no such file)"},
    };
    for (CleanCase const& c : cases) {
        EXPECT_EQ(sdlfe::curl_error_text(c.captured, c.code), c.expected) << "captured: " << c.captured;
    }
}

TEST(CurlProtocols, FollowTheAddressAndTheLocalTestMark)
{
    // The variable belongs to the whole process, so it is cleared first and again at the end.
    unsetenv("KV3_DOWNLOAD_LOCAL_HTTP");
    EXPECT_EQ(sdlfe::curl_protocols("https://example.invalid/x"), "=https");
    EXPECT_EQ(sdlfe::curl_protocols("file:///tmp/x"), "=file");
    EXPECT_EQ(sdlfe::curl_protocols("http://127.0.0.1:8080/x"), "=https");
    EXPECT_FALSE(sdlfe::local_test_mark("http://127.0.0.1:8080/x"));

    setenv("KV3_DOWNLOAD_LOCAL_HTTP", "", 1);  // present, even empty, is enough
    EXPECT_EQ(sdlfe::curl_protocols("http://127.0.0.1:8080/x"), "=http");
    EXPECT_EQ(sdlfe::curl_protocols("http://127.0.0.2:8080/x"), "=https");
    EXPECT_EQ(sdlfe::curl_protocols("http://127.0.0.1/x"), "=https");
    EXPECT_EQ(sdlfe::curl_protocols("http://localhost:8080/x"), "=https");
    EXPECT_EQ(sdlfe::curl_protocols("file:///tmp/x"), "=file");
    unsetenv("KV3_DOWNLOAD_LOCAL_HTTP");
}

}  // namespace
