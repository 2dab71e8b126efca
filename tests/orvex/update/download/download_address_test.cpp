// Which addresses a kit download asks, in and out of a test run, and what
// reaches curl: never the player's ~/.curlrc, never a glob.
#include "tests/orvex/update/download_fixture.h"

#include "orvex/process/curl_program.h"
#include "tests/support/byte_variants.h"
#include "tests/support/run_program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using kit_download_test::KitDownloadTest;
using kit_download_test::Outcome;
using kv3test::read_file;
using kv3test::request_field;
using kv3test::write_file;
using testing::StartsWith;

TEST_F(KitDownloadTest, TestRunIsExactlyOneAndKeepsOnlyFileAddresses)
{
    const std::string data = serve("f.bin", 300);
    const std::string file_url = "file://" + (served() / "f.bin").string();
    // closed_port names a port nothing listens on, so outside a test run the https fetch fails at
    // connect, not at a server answer.
    const std::string https_url = "https://127.0.0.1:" + std::to_string(kv3test::closed_port()) + "/f.bin";
    struct Case {
        std::optional<std::string> value;
        bool test_run;
    };
    const Case cases[] = {
        {"1", true}, {"01", false}, {"1 ", false}, {"yes", false}, {"", false}, {std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or("(unset)"));
        // The case's optional value is handed over as is, so std::nullopt is the unset case,
        // traced as "(unset)".
        const kv3test::EnvVar test("HEXFALL_KIT_TEST", c.value);
        EXPECT_EQ(orvex::sdl::kit_test_run(), c.test_run);

        // The argument file is removed before each fetch so args() holds only that fetch's curl
        // runs, and its absence after a refusal shows curl never started.
        std::filesystem::remove(args_file());
        const Outcome from_file = fetch(file_url, 300, 0, {}, true);
        EXPECT_TRUE(from_file.ok) << from_file.error;
        EXPECT_EQ(read_file(target()), data);
        // The last argument of expected_run is the --proto value curl got: a file download is held
        // to "=file".
        EXPECT_EQ(args(), expected_run(file_url, false, 0, false, "=file"));

        std::filesystem::remove(args_file());
        const Outcome from_network = fetch(https_url, 0);
        EXPECT_FALSE(from_network.ok);
        if (c.test_run) {
            // In a test run the refusal has its own text, and the absent argument file shows no
            // curl run.
            EXPECT_EQ(from_network.error, "no network in a test run (HEXFALL_KIT_TEST)");
            EXPECT_FALSE(std::filesystem::exists(args_file()));
        } else {
            EXPECT_THAT(from_network.error, StartsWith("Failed to connect to 127.0.0.1 port"));
            // Two identical runs: the failed connect is tried once more with the same arguments.
            EXPECT_EQ(args(), expected_run(https_url, false, 0, false, "=https") +
                                  expected_run(https_url, false, 0, false, "=https"));
        }
    }
}

TEST_F(KitDownloadTest, AddressRules)
{
    serve("f.bin", 10);
    const std::string port = std::to_string(server().port());
    struct Case {
        const char* name;
        std::string url;
        std::optional<std::string> local_http;
        bool allow_file;
        bool asked;  // curl ran (the address passed)
        // The expected --proto value; "" where curl never runs.
        const char* proto;
    };
    const std::string file_url = "file://" + (served() / "f.bin").string();
    const Case cases[] = {
        {"loopback with a port", "http://127.0.0.1:" + port + "/f.bin", "1", false, true, "=http"},
        {"ORVEX_LOCAL_HTTP empty still counts", "http://127.0.0.1:" + port + "/f.bin", "", false, true, "=http"},
        {"ORVEX_LOCAL_HTTP unset", "http://127.0.0.1:" + port + "/f.bin", std::nullopt, false, false, ""},
        {"loopback without a port", "http://127.0.0.1/f.bin", "1", false, false, ""},
        {"another loopback address", "http://127.0.0.2:" + port + "/f.bin", "1", false, false, ""},
        {"file:/// with allow_file off", file_url, "1", false, false, ""},
        {"file:/// with allow_file on", file_url, "1", true, true, "=file"},
        {"file:// with a host", "file://localhost" + (served() / "f.bin").string(), "1", true, false, ""},
        {"the scheme in capitals", "HTTPS://127.0.0.1:" + port + "/f.bin", "1", false, false, ""},
        {"plain http elsewhere", "http://example.invalid/f.bin", "1", false, false, ""},
        {"an option for an address", "--config=/etc/passwd", "1", true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kv3test::EnvVar local("ORVEX_LOCAL_HTTP", c.local_http);
        std::filesystem::remove(args_file());
        const Outcome out = fetch(c.url, 0, 0, {}, c.allow_file);
        // Every refused case fails with one message whatever the reason, so the absent argument
        // file is what shows the refusal came before curl.
        if (!c.asked) {
            EXPECT_FALSE(out.ok);
            EXPECT_EQ(out.error, "not an https:// address");
            EXPECT_FALSE(std::filesystem::exists(args_file()));
            continue;
        }
        EXPECT_TRUE(out.ok) << out.error;
        // "--proto-redir" stays "=https" whatever the address.
        EXPECT_EQ(args(), expected_run(c.url, false, 0, false, c.proto));
    }
}

// A .curlrc in a fake HOME, also named by CURL_HOME with XDG_CONFIG_HOME unset, is first shown to
// work on a bare curl run: its header reaches the server and its output path gets the body. The
// download of the same URL then writes only the target and sends no such header.
TEST_F(KitDownloadTest, PlayersCurlrcIsNeverRead)
{
    const std::string data = serve("f.bin", 1000);
    const std::filesystem::path home = folder() / "home";
    const std::filesystem::path elsewhere = folder() / "elsewhere.bin";
    // Three settings that would each leave a trace if read: no certificate check, a marker header
    // and an output path.
    write_file(home / ".curlrc", "insecure\nheader = \"X-Curlrc: yes\"\noutput = \"" + elsewhere.string() + "\"\n");
    set_env("HOME", home.string());
    set_env("CURL_HOME", home.string());
    set_env("XDG_CONFIG_HOME", std::nullopt);

    // curl by itself reads it: the header reaches the server, and the
    // answer goes where the file says.
    const std::string url = server().url("/f.bin");
    ASSERT_EQ(kv3test::run_program({orvex::sdl::find_curl(), "--silent", url}), 0);
    ASSERT_EQ(server().requests().size(), 1u);
    ASSERT_EQ(request_field(server().requests()[0], "x-curlrc"), "yes");
    ASSERT_EQ(read_file(elsewhere), data);
    // Removed so that its absence after the download speaks for the download alone.
    std::filesystem::remove(elsewhere);

    const Outcome out = fetch(url, 1000);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(read_file(target()), data);
    EXPECT_FALSE(std::filesystem::exists(elsewhere));
    const std::vector<std::string> seen = server().requests();
    ASSERT_EQ(seen.size(), 2u);
    // The second request is the download's, and it carries no x-curlrc field.
    EXPECT_EQ(request_field(seen[1], "x-curlrc"), "");
}

// curl's globbing would expand "{a,b}" and "[1-2]" into several requests. Exactly one request,
// whose path is the literal name, shows the download turns globbing off.
TEST_F(KitDownloadTest, BracesAndBracketsAreLiteralPaths)
{
    for (const std::string name : {"{a,b}", "[1-2]"}) {
        SCOPED_TRACE(name);
        const std::string data = serve(name, 100 + name.size());
        // The server keeps requests across loop turns, so the count is taken before each fetch.
        const std::size_t before = server().requests().size();
        const Outcome out = fetch(server().url("/" + name), data.size());
        ASSERT_TRUE(out.ok) << out.error;
        EXPECT_EQ(read_file(target()), data);
        const std::vector<std::string> seen = server().requests();
        ASSERT_EQ(seen.size(), before + 1);
        EXPECT_EQ(request_field(seen.back(), "path"), "/" + name);
    }
}

TEST(KitDownloadHelpers, UrlHostIsTheHostForMessages)
{
    struct Case {
        const char* url;
        const char* host;
    };
    const Case cases[] = {
        {"https://a.example/x/y", "a.example"},
        {"https://a.example:8443/x", "a.example"},
        {"https://a.example?x=1", "a.example"},
        {"https://a.example#top", "a.example"},
        {"https://a.example", "a.example"},
        {"https://", ""},
        {"file:///tmp/x", ""},
        {"http://127.0.0.1:8080/x", "127.0.0.1"},
        {"https://user@a.example/x", "user@a.example"},
        {"https://a.example/x://b.example/", "a.example"},
        {"no scheme here", "no scheme here"},
        {"ab", "ab"},
        {"", ""},
        {"://x/y", "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::sdl::url_host(c.url), c.host) << c.url;
    }
}

// Every prefix and single-byte changes of a few addresses: no crash, no
// undefined behaviour (the sanitizer build runs this too), and the host is
// always what directly follows the first "://", without a ':', '/', '?' or
// '#'; an address without "://" comes back whole.
TEST(KitDownloadHelpers, UrlHostFuzzedKeepsItsPromises)
{
    const std::vector<std::string> seeds = {
        "https://a.example:8443/x/y?q=1#top",
        "file:///tmp/catalog.json",
        "http://127.0.0.1:8080/[1-2]/{a,b}",
    };
    // The nine separator and bracket bytes, plus a NUL appended on its own so it becomes a tenth
    // steering byte.
    const std::string steering = std::string(":/?#@[]{}", 9) + '\0';
    for (const std::string& input : fuzz_test::prefixes_and_steered_changes(seeds, steering, 4, 1101)) {
        const std::string host = orvex::sdl::url_host(input);
        const std::size_t scheme_end = input.find("://");
        if (scheme_end == std::string::npos) {
            EXPECT_EQ(host, input);
            continue;
        }
        // The host must be the exact bytes right after "://".
        EXPECT_EQ(input.compare(scheme_end + 3, host.size(), host), 0) << input;
        EXPECT_EQ(host.find_first_of(":/?#"), std::string::npos) << input;
        const std::size_t after = scheme_end + 3 + host.size();
        // The host ends at the input's end or just before one of the four separators, so it is the
        // whole run up to the first of them.
        EXPECT_TRUE(after == input.size() || std::string(":/?#").find(input[after]) != std::string::npos) << input;
    }
}

// CR LF, NUL and 0xff all come back, so there is neither text-mode translation nor a cut at NUL; a
// missing path and a directory both give "".
TEST(KitDownloadHelpers, ReadWholeFileKeepsEveryByte)
{
    const kv3test::TempFolder temp;
    // The length 6 is given because the bytes hold a NUL that a C-string constructor would stop
    // at.
    const std::string bytes("a\r\n\0b\xff", 6);
    write_file(temp.path() / "f", bytes);
    EXPECT_EQ(orvex::sdl::read_whole_file(temp.path() / "f"), bytes);
    EXPECT_EQ(orvex::sdl::read_whole_file(temp.path() / "missing"), "");
    EXPECT_EQ(orvex::sdl::read_whole_file(temp.path()), "");
}

} // namespace
