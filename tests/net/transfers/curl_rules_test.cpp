// The launcher's curl runs, asks and downloads alike, never read the
// player's ~/.curlrc and never expand an address into many requests.
#include "net/transfers/ask.h"
#include "net/transfers/download.h"
#include "tests/net/net_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using kv3test::request_field;

class CurlRulesTest : public kv3test::NetTest {
protected:
    // Each of the launcher's two kinds of curl run, fetching one address
    // into `target`.
    struct Run {
        const char* name;
        std::function<bool(const std::string& url, const std::filesystem::path& target, std::string& error)> fetch;
    };

    static std::vector<Run> runs()
    {
        return {
            {"ask",
             [](const std::string& url, const std::filesystem::path& target, std::string& error) {
                 std::string answer;
                 const bool ok = sdlfe::ask_url(url, 10, answer, error, false, false);
                 write_file(target, answer);
                 return ok;
             }},
            {"download",
             [](const std::string& url, const std::filesystem::path& target, std::string& error) {
                 bool canceled = false;
                 return sdlfe::download_to(url, target.string(), 0, {}, error, canceled, false);
             }},
        };
    }

    // Fetches `url` by `run` into out.bin, which must then hold `data`,
    // asked in exactly one request: that request, or "" (the test has
    // failed already) when there was none or more.
    std::string the_one_request(const Run& run, const std::string& url, const std::string& data)
    {
        const std::size_t before = server().requests().size();
        std::string error;
        EXPECT_TRUE(run.fetch(url, folder() / "out.bin", error)) << error;
        EXPECT_EQ(read_file(folder() / "out.bin"), data);
        const std::vector<std::string> seen = server().requests();
        EXPECT_EQ(seen.size(), before + 1);
        return seen.size() == before + 1 ? seen.back() : "";
    }
};

TEST_F(CurlRulesTest, PlayersCurlrcIsNeverRead)
{
    const std::string data = serve("f.json", 700);
    const std::filesystem::path home = folder() / "home";
    const std::filesystem::path elsewhere = folder() / "elsewhere.bin";
    write_file(home / ".curlrc", "insecure\nheader = \"X-Curlrc: yes\"\noutput = \"" + elsewhere.string() + "\"\n");
    const kv3test::EnvVar home_var("HOME", home.string());
    const kv3test::EnvVar curl_home("CURL_HOME", home.string());
    const kv3test::EnvVar config_home("XDG_CONFIG_HOME", std::nullopt);
    const std::string url = server().url("/f.json");

    for (const Run& run : runs()) {
        SCOPED_TRACE(run.name);
        const std::string request = the_one_request(run, url, data);
        EXPECT_FALSE(std::filesystem::exists(elsewhere));
        EXPECT_EQ(request_field(request, "x-curlrc"), "");
    }
}

TEST_F(CurlRulesTest, GlobAddressesAreOneRequestForALiteralPath)
{
    const std::string data = serve("a[1-3]", 300);
    for (const std::string name : {"a1", "a2", "a3"}) serve(name, 10);
    const std::string url = server().url("/a[1-3]");

    for (const Run& run : runs()) {
        SCOPED_TRACE(run.name);
        EXPECT_EQ(request_field(the_one_request(run, url, data), "path"), "/a[1-3]");
    }
}

}  // namespace
