// The live settings refresh: when the menu fetches the signed catalog for
// its values, what it keeps, where its log lines go, and that its work
// folder is its own and gone after (and so are those of refreshes killed on
// their way), whatever else stands in the temp folder.
#include "tests/orvex/menu/menu_fixture.h"

#include "orvex/update/catalog/catalog_revision.h"
#include "orvex/update/settings/kit_settings.h"
#include "orvex/update/notes/update_choices.h"
#include "tests/support/file_text.h"
#include "tests/support/http_server.h"
#include "tests/support/test_key.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "kv9";
constexpr const char* kLiveFile = "setup-kit-live.json";
// The catalog's values for the kit: the corner's time changes with them.
constexpr double kCatalogHintSeconds = 12;

class LiveTest : public menutest::MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        fs::create_directories(tmp());
        fs::create_directories(folder("data"));
        env_.push_back(std::make_unique<kv3test::EnvVar>("HEXFALL_KIT_TEST", std::nullopt));
        env_.push_back(std::make_unique<kv3test::EnvVar>("TMPDIR", tmp().string()));
        env_.push_back(std::make_unique<kv3test::EnvVar>("ORVEX_LOCAL_HTTP", std::string("1")));
        env_.push_back(std::make_unique<kv3test::EnvVar>("ORVEX_CURL_ARGS_TO", folder("curl-args.txt")));
        server_ = std::make_unique<kv3test::HttpServer>(folder("www"));
        ASSERT_TRUE(server_->running()) << server_->error();
        const std::string catalog = R"({"revision":3,"setup_kit":{"hint_seconds":12},"games":[{"key":"kv9",)"
                                    R"("report":"https://example.org/kv9/report","setup_kit":{"check_listed":9}}]})";
        kv3test::write_file(fs::path(folder("www")) / "cat/catalog.json", catalog);
        kv3test::write_file(fs::path(folder("www")) / "cat/catalog.json.sig", key_.sign(catalog) + "\n");
    }

    void TearDown() override
    {
        MenuTest::TearDown();
        server_.reset();
        while (!env_.empty()) {
            env_.pop_back();
        }
    }

    fs::path tmp() const { return fs::path(folder("tmp")); }
    // The kit's private base under the test's temp folder.
    fs::path base() const { return tmp() / ("kv3launcher-" + std::to_string(::geteuid())); }
    fs::path live_file() const { return fs::path(folder("data")) / kLiveFile; }
    kv3test::HttpServer& server() const { return *server_; }

    // Hooks of a game with a catalog and a key, and no release home: no
    // start-up check runs beside the refresh.
    orvex::sdl::MenuHooks live_hooks()
    {
        orvex::sdl::MenuHooks made = hooks();
        made.update_source.key = kKey;
        made.update_source.catalogs = {server().url("/cat/catalog.json")};
        made.update_source.keys = {key_.public_hex()};
        return made;
    }

    // A live settings file read `age` seconds ago.
    void live_file_read(std::int64_t age) const
    {
        kv3test::write_file(live_file(), "{\"read\":" + std::to_string(std::time(nullptr) - age) + ",\"layers\":[]}\n");
    }

    // Waits for the refresh to keep the catalog's values; false after 20 s.
    bool wait_kept()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!state().live_done.load() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return state().live_done.load();
    }

    int catalogs_asked() const
    {
        int asked = 0;
        for (const std::string& line : server().requests()) {
            asked += kv3test::request_field(line, "path") == "/cat/catalog.json" ? 1 : 0;
        }
        return asked;
    }

    // The work folders named after the refresh, in the temp folder and in
    // the private base.
    std::vector<std::string> live_folders() const
    {
        std::vector<std::string> found;
        for (const fs::path& where : {tmp(), base()}) {
            std::error_code ec;
            for (fs::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
                const std::string name = it->path().filename().string();
                if (name.starts_with("orvex-live-")) {
                    found.push_back(it->path().string());
                }
            }
        }
        return found;
    }

    // The folders curl was told to write into.
    std::vector<std::string> download_folders() const
    {
        std::vector<std::string> folders;
        const std::string args = kv3test::read_file(folder("curl-args.txt"));
        std::size_t at = 0;
        while ((at = args.find("--output\n", at)) != std::string::npos) {
            at += 9;
            const std::string path = args.substr(at, args.find('\n', at) - at);
            folders.push_back(fs::path(path).parent_path().string());
        }
        return folders;
    }

    // After a refresh that kept the values: the file, the settings read
    // again, one redraw, and no work folder left.
    void expect_kept()
    {
        ASSERT_TRUE(wait_kept());
        const std::string kept = kv3test::read_file(live_file());
        EXPECT_NE(kept.find("{\"hint_seconds\":12}"), std::string::npos) << kept;
        EXPECT_NE(kept.find("{\"report_url\":\"https://example.org/kv9/report\"}"), std::string::npos) << kept;
        EXPECT_EQ(orvex::kit_settings().hint_seconds, kCatalogHintSeconds);
        EXPECT_EQ(orvex::kit_settings().check_listed, 9);
        state().dirty = false;
        state().frame();
        EXPECT_TRUE(state().dirty);
        EXPECT_FALSE(state().live_done.load());
        drop_menu();
        EXPECT_TRUE(live_folders().empty()) << live_folders().front();
    }

    // Nothing was fetched, and no refresh runs.
    void expect_untried()
    {
        EXPECT_FALSE(state().live_thread.joinable());
        EXPECT_EQ(catalogs_asked(), 0);
        EXPECT_TRUE(live_folders().empty());
    }

    kv3test::TestKey key_;

private:
    std::vector<std::unique_ptr<kv3test::EnvVar>> env_;
    std::unique_ptr<kv3test::HttpServer> server_;
};

struct DueCase {
    const char* name;
    std::optional<std::int64_t> read_age;  // seconds; none: no live settings file
    bool refreshed;
};

void PrintTo(const DueCase& c, std::ostream* out)
{
    *out << c.name;
}

class LiveDueTest : public LiveTest, public ::testing::WithParamInterface<DueCase> {};

TEST_P(LiveDueTest, RefreshesAtConstructionOnlyWhenDue)
{
    const DueCase& c = GetParam();
    if (c.read_age) {
        live_file_read(*c.read_age);
    }
    const std::string before = kv3test::read_file(live_file());
    make_menu(live_hooks());
    EXPECT_TRUE(state().live_tried);
    if (c.refreshed) {
        expect_kept();
        EXPECT_EQ(catalogs_asked(), 1);
        // Fetched into a folder of its own inside the private base.
        for (const std::string& work : download_folders()) {
            EXPECT_TRUE(work.starts_with((base() / "orvex-live-kv9-").string())) << work;
            EXPECT_FALSE(fs::exists(work));
        }
        EXPECT_FALSE(download_folders().empty());
    } else {
        expect_untried();
        // Opening the menu does not try again.
        state().open(0);
        expect_untried();
        EXPECT_EQ(kv3test::read_file(live_file()), before);
    }
}

constexpr std::int64_t kHour = 3600;

INSTANTIATE_TEST_SUITE_P(Ages, LiveDueTest,
                         ::testing::Values(DueCase{"NoFile", std::nullopt, true},
                                           DueCase{"ThreeHoursOld", 3 * kHour, false},
                                           DueCase{"FourHoursOld", 4 * kHour, true},
                                           DueCase{"ReadInTheFuture", -kHour, true}),
                         [](const ::testing::TestParamInfo<DueCase>& info) { return info.param.name; });

TEST_F(LiveTest, ATestRunTriesButFetchesNothing)
{
    kv3test::EnvVar test_run("HEXFALL_KIT_TEST", std::string("1"));
    make_menu(live_hooks());
    EXPECT_TRUE(state().live_tried);
    state().open(0);
    expect_untried();
    EXPECT_FALSE(fs::exists(live_file()));
}

struct FirstOpeningCase {
    const char* name;
    bool started_by_launcher;
    bool check_at_start;
};

void PrintTo(const FirstOpeningCase& c, std::ostream* out)
{
    *out << c.name;
}

class LiveFirstOpeningTest : public LiveTest, public ::testing::WithParamInterface<FirstOpeningCase> {};

TEST_P(LiveFirstOpeningTest, RefreshesAtTheFirstOpeningOnly)
{
    const FirstOpeningCase& c = GetParam();
    kv3test::EnvVar launcher("HEXFALL_LAUNCHER",
                             c.started_by_launcher ? std::optional<std::string>("v2.4.1") : std::nullopt);
    orvex::UpdateChoices choices;
    choices.ask_at_start = c.check_at_start;
    ASSERT_TRUE(orvex::write_update_choices(folder("data"), choices));
    make_menu(live_hooks());
    EXPECT_FALSE(state().live_tried);
    expect_untried();

    state().open(0);
    EXPECT_TRUE(state().live_tried);
    ASSERT_TRUE(wait_kept());
    state().close();
    fs::remove(live_file());
    state().open(0);
    state().close();
    state().open(0);
    EXPECT_EQ(catalogs_asked(), 1);
    EXPECT_FALSE(fs::exists(live_file()));
    drop_menu();
    EXPECT_TRUE(live_folders().empty());
}

INSTANTIATE_TEST_SUITE_P(Starts, LiveFirstOpeningTest,
                         ::testing::Values(FirstOpeningCase{"StartedByTheLauncher", true, true},
                                           FirstOpeningCase{"CheckAtStartOff", false, false}),
                         [](const ::testing::TestParamInfo<FirstOpeningCase>& info) { return info.param.name; });

TEST_F(LiveTest, AGameWithoutCatalogsKeysOrKeyNeverRefreshes)
{
    struct Missing {
        const char* name;
        void (*clear)(orvex::sdl::UpdateSource&);
    };
    const Missing cases[] = {
        {"no catalog address", [](orvex::sdl::UpdateSource& s) { s.catalogs.clear(); }},
        {"no keys", [](orvex::sdl::UpdateSource& s) { s.keys.clear(); }},
        {"no game key", [](orvex::sdl::UpdateSource& s) { s.key.clear(); }},
    };
    for (const Missing& c : cases) {
        SCOPED_TRACE(c.name);
        orvex::sdl::MenuHooks made = live_hooks();
        c.clear(made.update_source);
        make_menu(std::move(made));
        EXPECT_TRUE(state().live_tried);
        state().open(0);
        expect_untried();
        EXPECT_FALSE(fs::exists(live_file()));
    }
    // Without a data folder there is nowhere to keep the values.
    orvex::sdl::MenuHooks made = live_hooks();
    made.data_folder.clear();
    make_menu(std::move(made));
    state().open(0);
    expect_untried();
}

TEST_F(LiveTest, ACatalogThatDoesNotCheckKeepsNothing)
{
    kv3test::TestKey other;
    orvex::sdl::MenuHooks made = live_hooks();
    made.update_source.keys = {other.public_hex()};
    make_menu(std::move(made));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (catalogs_asked() == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The thread ends by itself: the menu's end only joins it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    drop_menu();
    EXPECT_EQ(catalogs_asked(), 1);
    EXPECT_FALSE(fs::exists(live_file()));
    EXPECT_TRUE(live_folders().empty());
}

TEST_F(LiveTest, ACatalogOlderThanTheOneTakenKeepsNothing)
{
    // The data folder took revision 5 before; the catalog served is the
    // older revision 3, still well signed.
    ASSERT_TRUE(orvex::keep_catalog_revision(folder("data"), 5));
    live_file_read(5 * kHour);
    const std::string before = kv3test::read_file(live_file());
    make_menu(live_hooks());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server().requests().size() < 2 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The thread ends by itself: the menu's end only joins it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    drop_menu();
    EXPECT_EQ(catalogs_asked(), 1);
    EXPECT_EQ(kv3test::read_file(live_file()), before);
    EXPECT_NE(orvex::kit_settings().hint_seconds, kCatalogHintSeconds);
    EXPECT_EQ(orvex::taken_catalog_revision(folder("data")), 5);
    EXPECT_TRUE(live_folders().empty());

    // A game built with a newer catalog than the one served takes nothing
    // either, whatever its data folder took.
    fs::remove(fs::path(folder("data")) / orvex::kCatalogRevisionName);
    orvex::sdl::MenuHooks made = live_hooks();
    made.update_source.catalog_revision = 4;
    make_menu(std::move(made));
    const auto again = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (catalogs_asked() < 2 && std::chrono::steady_clock::now() < again) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    drop_menu();
    EXPECT_EQ(kv3test::read_file(live_file()), before);
    EXPECT_FALSE(fs::exists(fs::path(folder("data")) / orvex::kCatalogRevisionName));

    // The same catalog once nothing newer was taken: kept, and recorded.
    make_menu(live_hooks());
    expect_kept();
    EXPECT_EQ(orvex::taken_catalog_revision(folder("data")), 3);
}

TEST_F(LiveTest, AStopDuringAStalledFetchKeepsNothingAndEndsAtOnce)
{
    server().set_control(R"({"/cat/catalog.json": {"stall_after": 10, "stall_seconds": 60}})");
    make_menu(live_hooks());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (catalogs_asked() == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(catalogs_asked(), 1);
    ASSERT_TRUE(state().live_thread.joinable());
    EXPECT_EQ(live_folders().size(), 1u);
    const auto stopping = std::chrono::steady_clock::now();
    drop_menu();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(1));
    EXPECT_FALSE(fs::exists(live_file()));
    EXPECT_TRUE(live_folders().empty());
}

TEST_F(LiveTest, WhatOthersPutInTheTempFolderIsNeitherUsedNorTouched)
{
    // Another user's folder of the old fixed name, and a link of that name,
    // in the shared temp folder; a link of it inside the private base too.
    const fs::path planted = tmp() / "orvex-live-kv9";
    const fs::path elsewhere = fs::path(folder("elsewhere"));
    fs::create_directories(planted);
    fs::create_directories(elsewhere);
    kv3test::write_file(planted / "catalog.json", "planted");
    fs::create_directory(base());
    fs::permissions(base(), fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directory_symlink(elsewhere, base() / "orvex-live-kv9");
    fs::create_directory_symlink(elsewhere, tmp() / "orvex-live-kv9-link");

    make_menu(live_hooks());
    ASSERT_TRUE(wait_kept());
    drop_menu();
    EXPECT_EQ(kv3test::read_file(planted / "catalog.json"), "planted");
    EXPECT_EQ(std::distance(fs::directory_iterator(planted), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::is_symlink(base() / "orvex-live-kv9"));
    EXPECT_TRUE(fs::is_symlink(tmp() / "orvex-live-kv9-link"));
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_EQ(live_folders().size(), 3u);
    for (const std::string& work : download_folders()) {
        EXPECT_NE(work, planted.string());
        EXPECT_NE(work, (base() / "orvex-live-kv9").string());
    }
}

// The settings log when they are read, at the start and again when the
// refresh keeps the catalog's values, on the refresh's thread with their
// lock held; the game's log hook hears those lines on its own thread only,
// with no lock of the settings held.
TEST_F(LiveTest, SettingsLinesReachTheLogHookOnTheGamesThread)
{
    kv3test::write_file(fs::path(folder("data")) / "setup-kit-settings.json", "{\"hint_starts\": 2}\n");
    const std::thread::id game = std::this_thread::get_id();
    std::vector<std::string> misplaced;
    // Asks for the settings from another thread; kept until the end, as a
    // caller that holds their lock would wait on the ask's end.
    std::vector<std::future<void>> asks;
    orvex::sdl::MenuHooks made = live_hooks();
    made.log_hook = [&](const std::string& line) {
        asks.push_back(std::async(std::launch::async, [] { orvex::kit_settings(); }));
        const bool lock_free = asks.back().wait_for(std::chrono::seconds(2)) == std::future_status::ready;
        if (std::this_thread::get_id() != game || !lock_free) {
            misplaced.push_back(line);
        }
        lines.push_back(line);
    };
    make_menu(std::move(made));
    ASSERT_TRUE(wait_kept());
    state().frame();
    drop_menu();
    asks.clear();
    EXPECT_TRUE(misplaced.empty()) << misplaced.front();
    const std::string read = "settings: read " + (fs::path(folder("data")) / "setup-kit-settings.json").string();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), read), 2) << "read at the start and again";
}

// Refreshes killed on their way (the game ended by force) leave their
// folders: the next refresh clears this user's that are an hour old, of any
// game, and nothing else.
TEST_F(LiveTest, ARefreshClearsTheFoldersOfKilledOnes)
{
    fs::create_directory(base());
    fs::permissions(base(), fs::perms::owner_all, fs::perm_options::replace);
    const auto now = fs::file_time_type::clock::now();
    auto made_ago = [&](const std::string& name, std::chrono::minutes age) {
        const fs::path made = base() / name;
        kv3test::write_file(made / "catalog.json", "left behind");
        fs::last_write_time(made, now - age);
        return made;
    };
    const fs::path stale = made_ago("orvex-live-kv9-AbC123", std::chrono::minutes(61));
    const fs::path other_game = made_ago("orvex-live-kv1-Zz9999", std::chrono::hours(30));
    const fs::path running = made_ago("orvex-live-kv9-Young1", std::chrono::minutes(10));
    const fs::path not_live = made_ago("orvex-update-kv9", std::chrono::hours(2));
    const fs::path elsewhere = folder("elsewhere");
    kv3test::write_file(elsewhere / "kept.txt", "not the kit's");
    fs::create_directory_symlink(elsewhere, base() / "orvex-live-kv9-Link12");

    make_menu(live_hooks());
    ASSERT_TRUE(wait_kept());
    drop_menu();
    EXPECT_FALSE(kv3test::present(stale));
    EXPECT_FALSE(kv3test::present(other_game));
    EXPECT_EQ(kv3test::read_file(running / "catalog.json"), "left behind");
    EXPECT_EQ(kv3test::read_file(not_live / "catalog.json"), "left behind");
    EXPECT_TRUE(fs::is_symlink(base() / "orvex-live-kv9-Link12"));
    EXPECT_EQ(kv3test::read_file(elsewhere / "kept.txt"), "not the kit's");
}

} // namespace
