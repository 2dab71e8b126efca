/*
 * Checks clean_curl_text, which strips one leading "curl: ", then a leading parenthesised part
 * whose closing ")" is followed by a blank, then the trailing line breaks, and leaves other text
 * as it is. It also checks write_curl_arguments, which appends each argument as a line to the file
 * named by an environment variable.
 */
#include "orvex/process/curl_program.h"

#include "tests/support/byte_variants.h"
#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CleanCurlText, LeavesCurlsMessageAlone)
{
    struct Case {
        const char* output;
        const char* cleaned;
    };
    // The "(" must open the text and be closed by ") ": "(a)b) c" drops everything up to the ") "
    // before c, "curl:(6)" lacks the blank after the colon and stays whole, and only one "curl: "
    // is removed.
    const Case cases[] = {
        {"curl: (22) The requested URL returned error: 404\n", "The requested URL returned error: 404"},
        {"curl: (18) transfer closed with 10 bytes remaining to read\r\n\r\n",
         "transfer closed with 10 bytes remaining to read"},
        {"(7) Failed to connect", "Failed to connect"},
        {"curl: no number here\n", "no number here"},
        {"curl: a (note) inside", "a (note) inside"},
        {"(no closing", "(no closing"},
        {"(a)b) c", "c"},
        {"curl:(6) no blank", "curl:(6) no blank"},
        {"curl: curl: (6) twice", "curl: (6) twice"},
        {"\r\n", ""},
        {"curl: ", ""},
        {"curl:", "curl:"},
        {"curl: (35) ", ""},
        {"", ""},
        {"line one\nline two\n", "line one\nline two"},
        {"curl could not be started (no such file)", "curl could not be started (no such file)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::clean_curl_text(c.output), c.cleaned) << "output: " << c.output;
    }
}

// Every prefix and single-byte changes of curl's usual lines: no crash, no
// undefined behaviour (the sanitizer build runs this too), and the result
// is always a piece of the text without a line break at its end.
TEST(CleanCurlText, FuzzedKeepsItsPromises)
{
    const std::vector<std::string> seeds = {
        "curl: (22) The requested URL returned error: 416\r\n",
        "curl: (28) Operation timed out after 1000 milliseconds with 0 bytes received\n",
        "(6) Could not resolve host: a.example\n\n",
    };
    // The length is given so the closing NUL byte stays among the steering bytes.
    const std::string steering = std::string("curl: ()\r\n\0", 11);
    for (const std::string& input : fuzz_test::prefixes_and_steered_changes(seeds, steering, 4, 79)) {
        const std::string cleaned = orvex::clean_curl_text(input);
        // The result must occur somewhere within the input.
        EXPECT_NE(input.find(cleaned), std::string::npos) << input;
        if (!cleaned.empty()) {
            EXPECT_NE(cleaned.back(), '\n') << input;
            EXPECT_NE(cleaned.back(), '\r') << input;
        }
    }
}

TEST(WriteCurlArguments, AppendsOneLineEachOnlyWhenNamed)
{
    const kv3test::TempFolder temp;
    const std::filesystem::path file = temp.path() / "args.txt";
    kv3test::write_file(file, "before\n");
    {
        // Each EnvVar lasts only for its block, so the three calls see three different values.
        const kv3test::EnvVar to("ORVEX_TEST_ARGS_TO", file.string());
        orvex::write_curl_arguments("ORVEX_TEST_ARGS_TO", {"/usr/bin/curl", "-q", "a b"});
    }
    {
        // An empty value writes nothing.
        const kv3test::EnvVar to("ORVEX_TEST_ARGS_TO", "");
        orvex::write_curl_arguments("ORVEX_TEST_ARGS_TO", {"never"});
    }
    {
        // A file in a missing folder cannot be opened; nothing is written and the test goes on.
        const kv3test::EnvVar to("ORVEX_TEST_ARGS_TO", (temp.path() / "no-folder" / "args.txt").string());
        orvex::write_curl_arguments("ORVEX_TEST_ARGS_TO", {"never"});
    }
    // Lines are appended after what the file held, one per argument, with the blank inside "a b"
    // kept.
    EXPECT_EQ(kv3test::read_file(file), "before\n/usr/bin/curl\n-q\na b\n");
}

} // namespace
