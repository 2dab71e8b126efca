/*
 * Checks StartUpdateCheck, the work a game starts with. It reads the player's update notes and
 * choices, runs the update check when it is due, and counts the start. It hands its result out
 * once through take. StartCheck serves a signed catalog and a release list with one newer release,
 * 1.3.0, with its checksums. start_source points a v1.2.0 game at them with a fixed clock. The
 * tests cover an early exit when something is missing, when a check is due, unreadable choices,
 * catalogs from the settings file, and destruction during a stalled transfer.
 */
#include "orvex/update/start_update_check.h"

#include "orvex/update/notes/first_setup_note.h"
#include "orvex/update/settings/kit_settings.h"
#include "orvex/update/notes/update_choices.h"
#include "orvex/update/notes/update_report.h"

#include "tests/orvex/update/start_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using update_flow_test::Asset;
using update_flow_test::release_list;

// The fixed time start_source's clock returns; the cases set last_check relative to it.
constexpr std::int64_t kClock = 1'700'000'000;
// The exact query a start's install count is expected to carry for this game.
const char* const kInstallQuery = "?kind=install&game=kv9&from=&to=1.2.0&launcher=game&via=game&src=none";
// The only name expected in the work folder after a start destroyed mid-transfer.
const char* const kDownloadMarker = "orvex-update-download.txt";

// A finished-update note without a counts address.
orvex::UpdateReport note(const std::string& from, const std::string& to, bool github = false)
{
    // Empty counts and agent; `github` only changes how a finished update is named in the log.
    return {.from = from, .to = to, .counts = "", .github = github, .agent = ""};
}

class StartCheck : public start_test::StartTest {
protected:
    void SetUp() override
    {
        StartTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The catalog the source points at, with its one home "a".
        publish_signed("cat/catalog.json", catalog("a"));
        kv3test::write_file(served() / "homes/a" / kRepo / "20.json", list());
        // The check reads only the package's name in them.
        publish_signed("v1.3.0/SHA256SUMS", std::string(64, 'a') + "  kv9-1.3.0-linux.AppImage\n");
        // The source's counts address and the catalog's counts file both answer, so a count can
        // reach either place.
        kv3test::write_file(served() / "count", "counted");
        kv3test::write_file(served() / "count-answer", "counted");
    }

    // A catalog whose one home lists its releases under homes/<home>, and
    // whose counts address is a file beside them.
    std::string catalog(const std::string& home) const
    {
        // Its counts and releases are file addresses, so the count sent after a check shows in
        // curl's arguments rather than in the server's requests.
        return R"({"revision":3,"counts":")" + counts_file() + R"(","homes":[{"key":"a","releases":")" +
               file_address("homes/" + home) +
               R"(/{repo}/{count}.json","order":1}],"games":[{"key":"kv9","files":{"linux":"kv9-{version}-linux.AppImage"}}]})";
    }

    // What take hands out as `counts` after a check has run.
    std::string counts_file() const { return file_address("count-answer"); }

    // One newer release with the AppImage package and its checksums.
    std::string list() const
    {
        const auto asset = [&](const std::string& name) {
            // Each asset is served from the test server, with a size of 100.
            return Asset{name, server().url("/v1.3.0/" + name), 100};
        };
        return release_list(
            {{"v1.3.0", {asset("kv9-1.3.0-linux.AppImage"), asset("SHA256SUMS"), asset("SHA256SUMS.sig")}, "news"}});
    }

    // The game at v1.2.0 under `top`, checking the served catalog with the
    // test clock, counting at the server.
    orvex::sdl::UpdateSource start_source(const fs::path& top) const
    {
        // The game lives under top/base. Its catalogs are replaced by the one served catalog, and
        // counts go to the server's /count.
        orvex::sdl::UpdateSource s = source(top / "base");
        s.catalogs = {server().url("/cat/catalog.json")};
        s.counts_address = server().url("/count");
        s.clock = [] { return kClock; };
        return s;
    }

    // Waits until the start-up work has ended; false when it has not in 20 s.
    static bool wait_done(const orvex::sdl::StartUpdateCheck& check)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Polls every 5 ms until the work ends or 20 s pass.
        while (check.running() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return !check.running();
    }

    // Strings start as "left from before", so a take that does not set them shows in the
    // comparison.
    struct Taken {
        bool ok = false;
        orvex::UpdateCheck check;
        std::string counts = "left from before";
        std::string unfinished = "left from before";
        std::string finished = "left from before";
    };

    static Taken take(orvex::sdl::StartUpdateCheck& start)
    {
        Taken t;
        // take reports whether a result was handed out and fills the out-arguments.
        t.ok = start.take(t.check, t.counts, &t.unfinished, &t.finished);
        return t;
    }
};

enum class Missing { repo, catalogs, keys, user_folder };

TEST_F(StartCheck, WithoutARepoCatalogsKeysOrUserFolderItIsDoneAtOnceAndTouchesNothing)
{
    const struct {
        const char* name;
        Missing missing;
    } cases[] = {
        {"no repo", Missing::repo},
        {"no catalogs", Missing::catalogs},
        {"no keys", Missing::keys},
        {"no user folder", Missing::user_folder},
    };
    // Each case gets its own folder, so files left by one row cannot reach the next.
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path top = folder() / ("row" + std::to_string(row++));
        const fs::path user = top / "user";
        ASSERT_TRUE(orvex::write_update_report(user.string(), note("1.1.0", "1.2.0")));
        ASSERT_TRUE(orvex::write_first_setup_note(user.string()));
        orvex::sdl::UpdateSource s = start_source(top);
        s.tag = "v1.3.0";
        if (c.missing == Missing::repo) {
            s.repo.clear();
        } else if (c.missing == Missing::catalogs) {
            s.catalogs.clear();
        } else if (c.missing == Missing::keys) {
            s.keys.clear();
        }
        orvex::set_kit_settings(orvex::KitSettings{});
        const std::size_t args_before = args_size();

        // The user_folder row passes an empty folder name.
        orvex::sdl::StartUpdateCheck start(s, c.missing == Missing::user_folder ? std::string() : user.string());
        // Already not running straight after construction: nothing was started.
        EXPECT_FALSE(start.running());
        const Taken first = take(start);
        // The second take shows the result is handed out only once.
        const Taken second = take(start);

        EXPECT_TRUE(first.ok);
        EXPECT_EQ(first.check.state, 0);
        EXPECT_EQ(first.check.message, "");
        EXPECT_EQ(first.check.tag, "");
        EXPECT_EQ(first.counts, "");
        EXPECT_EQ(first.unfinished, "");
        EXPECT_EQ(first.finished, "");
        EXPECT_FALSE(second.ok);
        // Both notes are left unread, and no choices, log or game folder is written.
        EXPECT_TRUE(fs::exists(user / orvex::kUpdateReportName));
        EXPECT_TRUE(fs::exists(user / orvex::kFirstSetupNoteName));
        EXPECT_FALSE(fs::exists(user / orvex::kUpdateChoicesName));
        EXPECT_FALSE(fs::exists(user / orvex::kUpdateLogName));
        EXPECT_FALSE(fs::exists(top / "base"));
        EXPECT_EQ(curl_addresses(args_before), std::vector<std::string>{});
    }
    // Over all four rows the server saw no request.
    EXPECT_EQ(server().requests().size(), 0u);
}

// One start of the game at v1.2.0 with the test clock at kClock.
struct DueCase {
    const char* name;
    std::optional<std::string> launcher = {};  // HEXFALL_LAUNCHER
    bool test_run = false;
    std::optional<orvex::UpdateReport> note = {};
    bool ask_at_start = true;
    std::int64_t last_check = 0;

    bool checked = false;
    std::string unfinished = {};
    std::string finished = {};
    std::vector<std::string> log = {};
    std::vector<std::string> server = {};  // requests the server saw
    bool counted_at_catalog = false;       // the install count went to the catalog's address
};

// A check runs when none was made, a day has passed, or the clock is behind the last check; an
// hour ago is not due. Asking turned off or a launcher start skips it, unless the report notes an
// unfinished update. A test run contacts nothing. After a check the count goes to the catalog's
// counts address; otherwise it goes to the source's /count.
TEST_F(StartCheck, TheCheckRunsWhenDueOrAfterAnUnfinishedUpdateAndTheStartIsCounted)
{
    // The catalog, and the offered release's checksums.
    const std::vector<std::string> catalog_asked = {"/cat/catalog.json", "/cat/catalog.json.sig", "/v1.3.0/SHA256SUMS",
                                                    "/v1.3.0/SHA256SUMS.sig"};
    // The count that goes to the source's own counts address when no check runs.
    const std::string counted = std::string("/count") + kInstallQuery;
    const DueCase cases[] = {
        {.name = "a check never made", .checked = true, .server = catalog_asked, .counted_at_catalog = true},
        {.name = "a check made a day ago",
         .last_check = kClock - 24 * 3600,
         .checked = true,
         .server = catalog_asked,
         .counted_at_catalog = true},
        {.name = "a check made an hour ago", .last_check = kClock - 3600, .server = {counted}},
        {.name = "a clock set back behind the last check",
         .last_check = kClock + 60,
         .checked = true,
         .server = catalog_asked,
         .counted_at_catalog = true},
        {.name = "asking at start off", .ask_at_start = false, .last_check = 5, .server = {counted}},
        {.name = "started by the launcher", .launcher = "v2.4.1", .last_check = 5, .server = {counted}},
        {.name = "an unfinished update, started by the launcher with asking off",
         .launcher = "v2.4.1",
         .note = note("1.1.0", "1.3.0"),
         .ask_at_start = false,
         .last_check = kClock - 60,
         .checked = true,
         .unfinished = "1.3.0",
         .log = {"did not finish: 1.1.0 to 1.3.0 (this is 1.2.0)"},
         .server = catalog_asked},
        {.name = "a finished update, no check due",
         .note = note("1.1.0", "1.2.0", true),
         .last_check = kClock - 60,
         .finished = "1.1.0 to 1.2.0 (github)",
         .log = {"finished 1.1.0 to 1.2.0 (github)"}},
        {.name = "a test run after an unfinished update",
         .test_run = true,
         .note = note("1.1.0", "1.3.0"),
         .last_check = 5,
         .unfinished = "1.3.0",
         .log = {"did not finish: 1.1.0 to 1.3.0 (this is 1.2.0)"}},
        {.name = "a test run with a check due", .test_run = true, .last_check = 5},
    };
    int row = 0;
    for (const DueCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path top = folder() / ("row" + std::to_string(row++));
        const fs::path user = top / "user";
        ASSERT_TRUE(orvex::write_first_setup_note(user.string()));
        if (c.note) {
            ASSERT_TRUE(orvex::write_update_report(user.string(), *c.note));
        }
        orvex::UpdateChoices choices;
        choices.ask_at_start = c.ask_at_start;
        choices.last_check = c.last_check;
        ASSERT_TRUE(orvex::write_update_choices(user.string(), choices));
        kv3test::EnvVar launcher("HEXFALL_LAUNCHER", c.launcher);
        kv3test::EnvVar test_run("HEXFALL_KIT_TEST", c.test_run ? std::optional<std::string>("1") : std::nullopt);
        // Each row starts from the default settings, since a start may change the process-wide
        // ones.
        orvex::set_kit_settings(orvex::KitSettings{});
        const std::size_t asked_before = server().requests().size();
        const std::size_t args_before = args_size();

        Taken first;
        Taken second;
        {
            // The inner scope destroys the start before its files are inspected.
            orvex::sdl::StartUpdateCheck start(start_source(top), user.string());
            ASSERT_TRUE(wait_done(start));
            first = take(start);
            second = take(start);
        }

        EXPECT_TRUE(first.ok);
        EXPECT_FALSE(second.ok);
        // State 2, with the 1.3.0 message, only when a check ran; otherwise state 0 and an empty
        // message.
        EXPECT_EQ(first.check.state, c.checked ? 2 : 0);
        EXPECT_EQ(first.check.message, c.checked ? "Version 1.3.0 is available (this copy is 1.2.0)." : "");
        EXPECT_EQ(first.counts, c.checked ? counts_file() : "");
        EXPECT_EQ(first.unfinished, c.unfinished);
        EXPECT_EQ(first.finished, c.finished);
        const orvex::UpdateChoices after = orvex::read_update_choices(user.string());
        // last_check moves to kClock only when a check ran; last_version becomes 1.2.0 in every
        // row.
        EXPECT_EQ(after.last_check, c.checked ? kClock : c.last_check);
        EXPECT_EQ(after.ask_at_start, c.ask_at_start);
        EXPECT_EQ(after.last_version, "1.2.0");
        EXPECT_EQ(log_entries(user), c.log);
        EXPECT_EQ(queries_since(asked_before), c.server);
        const std::vector<std::string> asked = curl_addresses(args_before);
        const std::string catalog_count = counts_file() + kInstallQuery;
        // The catalog's counts address must show in curl's arguments exactly once after a check,
        // and never without one.
        EXPECT_EQ(std::count(asked.begin(), asked.end(), catalog_count), c.counted_at_catalog ? 1 : 0);
        // The report read its note and the start count its first-setup note.
        EXPECT_FALSE(fs::exists(user / orvex::kUpdateReportName));
        EXPECT_FALSE(fs::exists(user / orvex::kFirstSetupNoteName));
    }
}

// Choices that cannot be read are no choices of the player's that a due
// check may write over: the check still runs, and what stands under the
// name stays as it is.
TEST_F(StartCheck, ChoicesThatCannotBeReadAreNeverWrittenOver)
{
    const fs::path top = folder() / "unreadable";
    const fs::path user = top / "user";
    fs::create_directories(user);
    // A FIFO reads as nothing, yet a write would put a file in its place.
    ASSERT_EQ(::mkfifo((user / orvex::kUpdateChoicesName).c_str(), 0644), 0);
    orvex::set_kit_settings(orvex::KitSettings{});
    Taken first;
    {
        orvex::sdl::StartUpdateCheck start(start_source(top), user.string());
        ASSERT_TRUE(wait_done(start));
        first = take(start);
    }
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.check.state, 2) << "the defaults make the check due";
    // The check ran, yet the FIFO is still there: nothing was written over it.
    EXPECT_TRUE(fs::is_fifo(user / orvex::kUpdateChoicesName));
}

TEST_F(StartCheck, TheSettingsCatalogsReplaceTheSourcesUnlessFileAddressesAreAllowed)
{
    for (const bool allow_file : {false, true}) {
        SCOPED_TRACE(allow_file ? "file addresses allowed" : "file addresses not allowed");
        const fs::path top = folder() / (allow_file ? "allowed" : "not-allowed");
        const fs::path user = top / "user";
        // An https catalog on a closed local port, so curl is run for it and fails at once.
        const std::string settings_catalog = unanswered_https("/kit/catalog.json");
        // The settings file in the user folder names only that catalog.
        kv3test::write_file(user / orvex::kKitSettingsFileName,
                            R"({"catalogs":[")" + settings_catalog + R"("]})");
        orvex::sdl::UpdateSource s = start_source(top);
        s.allow_file = allow_file;
        orvex::set_kit_settings(orvex::KitSettings{});
        const std::size_t asked_before = server().requests().size();
        const std::size_t args_before = args_size();

        Taken taken;
        {
            orvex::sdl::StartUpdateCheck start(s, user.string());
            ASSERT_TRUE(wait_done(start));
            taken = take(start);
        }

        EXPECT_TRUE(taken.ok);
        const std::vector<std::string> asked = curl_addresses(args_before);
        ASSERT_FALSE(asked.empty());
        // With file addresses allowed, the source's served catalog is asked first and finds 1.3.0.
        // Without them, the settings catalog replaces the sources and fails. The message then
        // names it, and the server sees nothing, not even a count.
        if (allow_file) {
            EXPECT_EQ(taken.check.state, 2) << taken.check.message;
            EXPECT_EQ(asked.front(), server().url("/cat/catalog.json"));
        } else {
            EXPECT_EQ(taken.check.state, 0);
            EXPECT_TRUE(taken.check.message.starts_with("No update could be checked for: " + settings_catalog + ": "))
                << taken.check.message;
            EXPECT_EQ(asked.front(), settings_catalog);
            EXPECT_EQ(queries_since(asked_before), std::vector<std::string>{});
        }
    }
}

enum class Stall { release_list, count };

TEST_F(StartCheck, DestroyedDuringAStalledTransferItDoesNotWaitForIt)
{
    // The home's list is a FIFO that nobody writes: curl waits on it for ever.
    publish_signed("fifo/catalog.json", catalog("fifo"));
    // A FIFO no one writes as the home's release list, so curl reading it waits without end.
    const fs::path fifo = served() / "homes/fifo" / kRepo / "20.json";
    fs::create_directories(fifo.parent_path());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The server stalls /count for an hour after sending nothing.
    server().set_control(R"({"/count": {"stall_after": 0, "stall_seconds": 3600}})");
    for (const Stall stall : {Stall::release_list, Stall::count}) {
        const bool in_list = stall == Stall::release_list;
        SCOPED_TRACE(in_list ? "a stalled release list" : "a stalled count");
        const fs::path top = folder() / (in_list ? "list" : "count");
        const fs::path user = top / "user";
        ASSERT_TRUE(orvex::write_first_setup_note(user.string()));
        if (!in_list) {
            orvex::UpdateChoices choices;
            // A check made a minute ago is not due, so this start only counts.
            choices.last_check = kClock - 60;
            ASSERT_TRUE(orvex::write_update_choices(user.string(), choices));
        }
        orvex::sdl::UpdateSource s = start_source(top);
        s.catalogs = {server().url("/fifo/catalog.json")};
        // Both stalls outlast their asks' limits, which are at their longest:
        // only the destructor's cancel ends them early.
        orvex::KitSettings settings;
        settings.count_seconds = 60;
        settings.releases_seconds = 120;
        orvex::set_kit_settings(settings);
        const std::size_t asked_before = server().requests().size();
        const std::string list_address = file_address("homes/fifo/" + std::string(kRepo) + "/20.json");

        testing::internal::CaptureStdout();
        auto start = std::make_unique<orvex::sdl::StartUpdateCheck>(s, user.string());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // True once curl has been given the list's address, or the server has received the install
        // count.
        const auto stalled = [&] {
            if (in_list) {
                return args().find(list_address + "\n") != std::string::npos;
            }
            return server().requested("/count", "kind=install");
        };
        while (!stalled() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A further 200 ms, so the transfer is under way when the start is destroyed.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const bool was_running = start->running();
        const auto destroying = std::chrono::steady_clock::now();
        // The destructor runs while the transfer is stalled; its time is measured.
        start.reset();
        const auto took = std::chrono::steady_clock::now() - destroying;
        const std::string printed = testing::internal::GetCapturedStdout();

        EXPECT_TRUE(stalled());
        EXPECT_TRUE(was_running);
        // Well under the stall: the destructor canceled the transfer rather than waiting for it.
        EXPECT_LT(took, std::chrono::seconds(50)) << "only an ask that ran out takes this long";
        if (in_list) {
            // The count that would have followed never went out.
            EXPECT_EQ(queries_since(asked_before),
                      (std::vector<std::string>{"/fifo/catalog.json", "/fifo/catalog.json.sig"}));
            // The list stall ended the work before any count, so nothing was printed.
            EXPECT_EQ(printed, "");
        } else {
            EXPECT_EQ(queries_since(asked_before), std::vector<std::string>{std::string("/count") + kInstallQuery});
            // The canceled count prints one line to stdout.
            EXPECT_EQ(printed, "orvex: count: not sent (canceled)\n");
        }
        // Only the download marker is in the work folder after each kind of stall.
        EXPECT_EQ(names_in(work_in(top / "base")), std::vector<std::string>{kDownloadMarker});
    }
}

}  // namespace
