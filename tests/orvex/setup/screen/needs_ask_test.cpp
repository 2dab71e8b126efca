// The setup window's ask for the sources of other games' files: which
// games ask at all, what a test run may ask, a work folder that is not the
// kit's, a catalog signed by a key made for the test and served over real
// HTTP offering zips for two of three needs, a second ask while one runs, a
// stop while the server stalls, and a later answer replacing the earlier.
#include "orvex/setup/screen/screen.h"

#include "orvex/update/settings/kit_settings.h"
#include "orvex/update/originals/original_work_folder.h"
#include "tests/orvex/setup/needs_setup_fixture.h"
#include "tests/orvex/setup/screen_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/kit_sample_game.h"
#include "tests/support/test_key.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using setup_screen_test::wait_until;

class NeedsAsk : public setup_needs_test::NeedsSetupTest {
protected:
    void SetUp() override
    {
        NeedsSetupTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        const std::string catalog = R"({"revision":2,"games":[)" +
                                    entry(kv3test::kSampleMusicKey, "music.zip") + "," +
                                    entry(kv3test::kSampleMapsKey, "maps.zip") + "]}";
        for (const char* place : {"good", "stall"}) {
            kv3test::write_file(served() / place / "catalog.json", catalog);
            kv3test::write_file(served() / place / "catalog.json.sig", key.sign(catalog));
        }
    }

    // A catalog entry offering a zip of `key`'s files.
    std::string entry(const std::string& need_key, const std::string& name)
    {
        const orvex::OriginalSource source = serve_need_zip(need_key, name);
        return R"({"key":")" + need_key + R"(","original":[{"url":"https://files.example.org/)" + name +
               R"(","sha256":")" + source.sha256 + R"(","size":)" + std::to_string(source.size) + R"(,"name":")" +
               name + R"(","note":"the family's mirror"}]})";
    }

    std::vector<std::string> notes() const
    {
        std::vector<std::string> found;
        for (const orvex::sdl::NeedRow& row : screen->rows) {
            found.push_back(row.note);
        }
        return found;
    }

    // The names offered per asked need, and whether each has a reason.
    std::vector<std::vector<std::string>> offered() const
    {
        std::vector<std::vector<std::string>> found;
        for (const std::vector<orvex::OriginalSource>& answer : screen->needs_answers) {
            found.emplace_back();
            for (const orvex::OriginalSource& source : answer) {
                found.back().push_back(source.name);
            }
        }
        return found;
    }

    kv3test::TestKey key;
};

struct NeedsAskCase {
    const char* name;
    const char* address;  // "/x" the server, "file:/x" a served file, "" none
    bool keys;
    bool test_run;
    bool allow_file;
    bool folder_taken;  // the work folder's name holds someone else's files
    bool asks;          // a thread asks the catalog
    const char* note;   // each asked row's note; "{folder}" the work folder
    const char* log;    // "{address}" the address, "{folder}" the work folder
};

std::string filled(std::string text, const std::string& address, const std::string& folder)
{
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{address}", address}, {"{folder}", folder}}) {
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
            text.replace(at, mark.size(), value);
        }
    }
    return text;
}

TEST_F(NeedsAsk, EachAskedNeedIsAskedForOnAThreadOrWordedAtOnce)
{
    const std::string taken = "{folder} is not the kit's folder, so nothing was written to it";
    const NeedsAskCase cases[] = {
        {"no addresses", "", true, false, false, false, false,
         "not found on this computer, and this game names no download for it", "needs: no catalog asked"},
        {"no keys", "/good/catalog.json", false, false, false, false, false,
         "not found on this computer, and this game names no download for it", "needs: no catalog asked"},
        {"addresses and keys in a test run", "/good/catalog.json", true, true, false, false, false,
         "not found on this computer (no download in a test run)", "needs: no catalog asked"},
        {"a test run with ORVEX_SETUP_ALLOW_FILE asks a file:/// catalog", "file:/good/catalog.json", true, true,
         true, false, true, "", "needs: asking {address}"},
        {"the work folder's name held by other files", "/good/catalog.json", true, false, false, true, false,
         "it can't be downloaded (is not the kit's folder)", "needs: no catalog asked: "},
        {"a signed catalog offering zips for two of three needs", "/good/catalog.json", true, false, false, false,
         true, "", "needs: asking {address}"},
    };
    for (const NeedsAskCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(downloads());
        if (c.folder_taken) {
            kv3test::write_file(needs_folder() / "letter.txt", "not the kit's\n");
        }
        std::optional<kv3test::EnvVar> test_run;
        if (c.test_run) {
            test_run.emplace("HEXFALL_KIT_TEST", "1");
        }
        const std::string token = c.address;
        const std::string address = token.empty()                 ? std::string()
                                    : token.starts_with("file:/") ? "file://" + (served() / token.substr(6)).string()
                                                                  : server().url(token);
        game.catalog_addresses = address.empty() ? std::vector<std::string>{} : std::vector<std::string>{address};
        game.catalog_keys = c.keys ? std::vector<std::string>{key.public_hex()} : std::vector<std::string>{};
        orvex::sdl::Screen& s = make_screen();
        s.allow_file = c.allow_file;

        s.ask_needs({0, 1, 2}, true);
        EXPECT_EQ(s.needs_asking, c.asks);
        EXPECT_EQ(s.needs_thread.joinable(), c.asks);
        const std::string folder = needs_folder().string();
        if (c.folder_taken) {
            const std::string why = filled(taken, address, folder);
            EXPECT_EQ(notes(), std::vector<std::string>(3, "it can't be downloaded (" + why + ")"));
            EXPECT_EQ(lines, std::vector<std::string>{"needs: no catalog asked: " + why});
            EXPECT_TRUE(s.needs_folder.empty());
        } else {
            EXPECT_EQ(notes(), std::vector<std::string>(3, c.note));
            EXPECT_EQ(lines, std::vector<std::string>{filled(c.log, address, folder)});
        }
        if (!c.asks) {
            EXPECT_FALSE(s.needs_done.load());
            EXPECT_TRUE(s.needs_answers.empty());
            continue;
        }
        EXPECT_TRUE(s.needs_download_when_answered);
        EXPECT_EQ(s.needs_asked_rows, (std::vector<std::uint64_t>{0, 1, 2}));
        EXPECT_TRUE(fs::exists(needs_folder() / orvex::sdl::kOriginalMarkerName));
        ASSERT_TRUE(wait_until([&s] { return s.needs_done.load(); }, 30));
        s.needs_thread.join();
        EXPECT_EQ(offered(), (std::vector<std::vector<std::string>>{{"music.zip"}, {"maps.zip"}, {}}));
        ASSERT_EQ(s.needs_reasons.size(), 3U);
        EXPECT_EQ(s.needs_reasons[0], "");
        EXPECT_EQ(s.needs_reasons[1], "");
        EXPECT_NE(s.needs_reasons[2], "");
        EXPECT_EQ(s.needs_answers[0].front().sha256, orvex::sha256_file((served() / "music.zip").string()));
        // A test run never asks the network.
        if (c.test_run) {
            EXPECT_TRUE(server().requests().empty());
        }
        // The window's end takes the needs work folder away.
        screen.reset();
        EXPECT_FALSE(fs::exists(needs_folder()));
    }
}

TEST_F(NeedsAsk, ASecondAskWhileOneRunsDoesNothingAndAStopEndsTheAskAfterTheNeedItAsksFor)
{
    // The first need's catalog comes at once, the second's stalls.
    // The ask may take two minutes and the stall lasts an hour: only the
    // stop ends it early.
    server().set_control(R"({"/stall/catalog.json": [{}, {"stall_after": 0, "stall_seconds": 3600}]})");
    orvex::KitSettings settings;
    settings.catalog_seconds = 120;
    orvex::set_kit_settings(settings);
    game.catalog_addresses = {server().url("/stall/catalog.json")};
    game.catalog_keys = {key.public_hex()};
    orvex::sdl::Screen& s = make_screen();
    s.ask_needs({0, 1, 2}, false);
    ASSERT_TRUE(s.needs_asking);
    const auto catalog_asks = [this] {
        int count = 0;
        for (const std::string& request : server().requests()) {
            count += kv3test::request_field(request, "path") == "/stall/catalog.json" ? 1 : 0;
        }
        return count;
    };
    ASSERT_TRUE(wait_until([&catalog_asks] { return catalog_asks() >= 2; }));

    // Not even a note: a test run would word every row.
    {
        const kv3test::EnvVar test_run("HEXFALL_KIT_TEST", "1");
        s.ask_needs({2}, true);
    }
    EXPECT_EQ(notes(), std::vector<std::string>(3, ""));
    EXPECT_EQ(lines, std::vector<std::string>{"needs: asking " + game.catalog_addresses.front()});
    EXPECT_FALSE(s.needs_download_when_answered);
    EXPECT_EQ(s.needs_asked_rows, (std::vector<std::uint64_t>{0, 1, 2}));

    const auto stopped_at = std::chrono::steady_clock::now();
    s.stop.exchange(true);
    ASSERT_TRUE(wait_until([&s] { return s.needs_done.load(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - stopped_at, std::chrono::seconds(60)) << "only an ask that ran out takes this long";
    s.needs_thread.join();
    EXPECT_EQ(offered(), (std::vector<std::vector<std::string>>{{"music.zip"}, {}, {}}));
    ASSERT_EQ(s.needs_reasons.size(), 3U);
    EXPECT_NE(s.needs_reasons[1].find("canceled"), std::string::npos) << s.needs_reasons[1];
    EXPECT_EQ(s.needs_reasons[2], "");
    // The third need was not asked for.
    EXPECT_EQ(catalog_asks(), 2);
}

TEST_F(NeedsAsk, ALaterAnswerReplacesTheEarlierAndKeepsTheWorkFolder)
{
    game.catalog_addresses = {server().url("/good/catalog.json")};
    game.catalog_keys = {key.public_hex()};
    orvex::sdl::Screen& s = make_screen();
    s.ask_needs({0, 1, 2}, false);
    ASSERT_TRUE(wait_until([&s] { return s.needs_done.load(); }));
    // What the run loop does when it takes the answers.
    s.needs_asking = false;
    s.needs_thread.join();
    ASSERT_EQ(s.needs_answers.size(), 3U);
    const std::string folder = s.needs_folder;

    s.ask_needs({1}, true);
    EXPECT_TRUE(s.needs_asking);
    EXPECT_FALSE(s.needs_done.load());
    ASSERT_TRUE(wait_until([&s] { return s.needs_done.load(); }));
    s.needs_thread.join();
    EXPECT_EQ(offered(), (std::vector<std::vector<std::string>>{{"maps.zip"}}));
    EXPECT_EQ(s.needs_reasons, std::vector<std::string>{""});
    EXPECT_EQ(s.needs_asked_rows, std::vector<std::uint64_t>{1});
    EXPECT_TRUE(s.needs_download_when_answered);
    EXPECT_EQ(s.needs_folder, folder);
    EXPECT_EQ(lines, std::vector<std::string>(2, "needs: asking " + game.catalog_addresses.front()));
}

} // namespace
