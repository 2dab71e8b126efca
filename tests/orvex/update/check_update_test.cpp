/*
 * Runs sdl::check_update end to end against the fixture's local server. Catalogs are published
 * signed, each home's release list is written as a file that the catalog reaches through a file
 * address, and checksum files sit on the server under <host>/<tag>. Each test builds an
 * UpdateSource and runs the check with an optional counts out-string and keep_going callback. It
 * then compares the verdict, the counts address, the server's request paths in order, curl
 * arguments and what the work folder holds. Threaded tests show two checks of one work folder
 * taking turns and a waiting check giving up; the last records catalog revisions in a user folder.
 */
#include "orvex/update/check_update.h"

#include "orvex/text/replace_all.h"
#include "orvex/update/catalog/kit_releases.h"

#include "tests/orvex/update/update_flow_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using update_flow_test::Asset;
using update_flow_test::Release;
using update_flow_test::release_list;
using update_flow_test::UpdateFlowTest;

// In every row that reaches the work folder, this is the only name expected in it afterwards.
const char* const kMarker = "orvex-update-download.txt";
// The counts address every catalog here carries; check_update writes it through its counts pointer
// once a catalog is taken.
const char* const kCounts = "https://counts.example.org/kv9";

// One home of a catalog: its key, the served folder its lists lie under
// (as homes/<folder>/<repo>/<count>.json) and its order.
struct Home {
    std::string key;
    std::string folder;
    int order;
};

class CheckUpdate : public UpdateFlowTest {
protected:
    void SetUp() override
    {
        UpdateFlowTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Not the default, so that a home's address shows the setting was read.
        orvex::KitSettings settings;
        // 15 is also the file name serve_list writes, so a home's {count} must be filled from this
        // setting for its list to be found.
        settings.releases_count = 15;
        orvex::set_kit_settings(settings);
    }

    // A catalog naming `homes` as file:/// homes, the counts address and the
    // game's entry `game` (a JSON object text).
    std::string catalog(const std::vector<Home>& homes, const std::string& game) const
    {
        std::string text = R"({"revision":3,"counts":")" + std::string(kCounts) + R"(","homes":[)";
        for (std::size_t i = 0; i < homes.size(); ++i) {
            // Each home's template is a file address ending in /{repo}/{count}.json, so home lists
            // never appear among the server's request paths; only catalogs and checksums do.
            text += (i == 0 ? "" : ",") + std::string(R"({"key":")") + homes[i].key + R"(","releases":")" +
                    file_address("homes/" + homes[i].folder) + R"(/{repo}/{count}.json","order":)" +
                    std::to_string(homes[i].order) + "}";
        }
        return text + R"(],"games":[)" + game + "]}";
    }

    // A release list of a home whose files lie under `host` on the server:
    // v1.3.0 carries only the catalog's package name for an AppImage,
    // v1.2.5 only the game's own, v1.3.1 is a pre-release.
    std::string home_list(const std::string& host) const
    {
        // Asset addresses point at the server under /<host>/<tag>/<name>, each of size 100; the
        // row loop checks that every download starts with its home's folder.
        const auto asset = [&](const std::string& tag, const std::string& name) {
            return Asset{name, server().url("/" + host + "/" + tag + "/" + name), 100};
        };
        const auto signed_assets = [&](const std::string& tag, const std::string& package) {
            return std::vector<Asset>{asset(tag, package), asset(tag, "SHA256SUMS"), asset(tag, "SHA256SUMS.sig")};
        };
        // release_list takes tag, assets, body and a pre-release flag; all three releases are
        // signed, so which one wins rests on which package name the check looks for.
        return release_list({
            {"v1.3.1", signed_assets("v1.3.1", "kv9-1.3.1-linux.AppImage"), "", true},
            {"v1.3.0", signed_assets("v1.3.0", "kv9-1.3.0-linux.AppImage"), "new maps"},
            {"v1.2.5", signed_assets("v1.2.5", "kv9-v1.2.5.zip"), "fixes"},
        });
    }

    void serve_list(const std::string& folder, const std::string& text) const
    {
        // The list always lands at 15.json, the count set in SetUp; a test with another count
        // writes its file itself.
        kv3test::write_file(served() / "homes" / folder / kRepo / "15.json", text);
    }

    // The signed checksums of home_list's releases at the homes on `hosts`:
    // each lists its release's package (the check reads only the names).
    void serve_sums(const std::vector<std::string>& hosts) const
    {
        using TagAndPackage = std::pair<std::string, std::string>;
        for (const std::string& host : hosts) {
            for (const auto& [tag, package] :
                 {TagAndPackage{"v1.3.0", "kv9-1.3.0-linux.AppImage"}, TagAndPackage{"v1.2.5", "kv9-v1.2.5.zip"}}) {
                // Sixty-four hex characters, two spaces and the package name: one line in
                // sha256sum's format.
                publish_signed(host + "/" + tag + "/SHA256SUMS", std::string(64, 'a') + "  " + package + "\n");
            }
        }
    }

    // What the check asks of a home whose offer of `tag` it looks into.
    static std::vector<std::string> sums_asked(const std::string& host, const std::string& tag)
    {
        // Checksums first, then their signature, the order in which the check fetches them.
        return {"/" + host + "/" + tag + "/SHA256SUMS", "/" + host + "/" + tag + "/SHA256SUMS.sig"};
    }

    // The game's entry naming its AppImage package, and one naming none.
    static constexpr const char* kNamesPackage =
        R"({"key":"other","files":{"linux":"x-{tag}"}},{"key":"kv9","files":{"linux":"kv9-{version}-linux.AppImage"}})";
    // kNamesNone names only a Windows setup file, so for this AppImage copy the catalog gives no
    // package and the game's own name decides; kNamesPackage lists another game first, so the
    // entry is found by key and not by position.
    static constexpr const char* kNamesNone = R"({"key":"kv9","files":{"windows_setup":"kv9-{tag}-setup.exe"}})";
};

// Tweak alters the source or work folder before the check: keys cleared, repo cleared, or a
// player's file written into the work folder.
enum class Tweak { none, no_keys, no_repo, foreign_files };
// keep_going per Stop: never stops; stops from its first call; or goes on only while counts is
// empty.
enum class Stop { never, at_once, after_catalog };

struct CheckCase {
    const char* name;
    std::vector<std::string> catalogs;  // served paths
    Tweak tweak;
    Stop stop;
    int state;
    // "{server}" stands for the server's address, "{work}" for the work folder.
    std::string message;
    std::string counts;
    std::string tag;
    std::vector<std::string> offered_by;  // the homes of the verdict's downloads
    std::vector<std::string> asked;       // the server's request paths
    bool asked_maybe;                     // `asked` need only have begun
    // What the work folder holds afterwards; "-" for no folder at all.
    std::vector<std::string> left;
};

TEST_F(CheckUpdate, SourcesAndAnswersGiveTheirVerdicts)
{
    // Listed b before a but ordered a first; the verdicts offer a then b and fetch a's checksums,
    // so homes go by order, not by their place in the list.
    const std::vector<Home> two = {{"b", "b", 2}, {"a", "a", 1}};
    publish_signed("good/catalog.json", catalog(two, kNamesPackage));
    publish_signed("plain/catalog.json", catalog(two, kNamesNone));
    // Published with false; the row expects a signature that does not check against the game's
    // keys.
    publish_signed("bad/catalog.json", catalog(two, kNamesPackage), false);
    publish_signed("nohomes/catalog.json", R"({"counts":")" + std::string(kCounts) + R"(","games":[]})");
    // One home whose releases address is plain http and holds no {count}; the row expects no
    // usable home.
    publish_signed("unusable/catalog.json", R"({"counts":")" + std::string(kCounts) +
                                                R"(","homes":[{"key":"a","releases":"http://h.example.org/{repo}"}]})");
    // Home a's folder "none" is never served, so a fails while b answers.
    publish_signed("afail/catalog.json", catalog({{"a", "none", 1}, {"b", "b", 2}}, kNamesPackage));
    // a serves HTML and b has no file; the message names a's reason, the first in home order.
    publish_signed("bothbad/catalog.json", catalog({{"a", "notjson", 1}, {"b", "none", 2}}, kNamesPackage));
    publish_signed("huge/catalog.json", catalog({{"a", "huge", 1}}, kNamesPackage));
    publish_signed("empty/catalog.json", catalog({{"a", "empty", 1}}, kNamesPackage));
    serve_list("a", home_list("a"));
    serve_list("b", home_list("b"));
    serve_sums({"a", "b"});
    serve_list("notjson", "<html>not found</html>");
    serve_list("empty", "");
    // One byte past what the list reader takes, though it is a good list.
    std::string huge = home_list("a");
    // Spaces after the opening bracket keep the JSON valid while padding it to one byte past the
    // limit: a list of N bytes gains limit + 1 - N spaces.
    huge.insert(1, orvex::kit_release_list_limit + 1 - huge.size(), ' ');
    serve_list("huge", huge);

    const std::vector<std::string> marker_only = {kMarker};
    const std::vector<std::string> good_asked = {"/good/catalog.json", "/good/catalog.json.sig"};
    const auto and_then = [](std::vector<std::string> first, const std::vector<std::string>& then) {
        first.insert(first.end(), then.begin(), then.end());
        return first;
    };
    const std::string no_source = "This game has no update source.";
    // With no keys, no repo or no catalogs, the source asks nothing and creates no folder. A work
    // folder holding a foreign file is refused and left as it was. Each failing catalog adds its
    // address and reason to one message joined with "; ", and a catalog that failed to load asks
    // for no signature. A taken catalog's counts address is returned even if the check then stops,
    // and only the first home offering the candidate has its checksums fetched, though every home
    // offering it appears among the downloads.
    const CheckCase cases[] = {
        {"no keys", {"/good/catalog.json"}, Tweak::no_keys, Stop::never, 0, no_source, "", "", {}, {}, false, {"-"}},
        {"no repo", {"/good/catalog.json"}, Tweak::no_repo, Stop::never, 0, no_source, "", "", {}, {}, false, {"-"}},
        {"no catalogs", {}, Tweak::none, Stop::never, 0, no_source, "", "", {}, {}, false, {"-"}},
        {"a work folder holding foreign files", {"/good/catalog.json"}, Tweak::foreign_files, Stop::never, 0,
         "No update could be checked for: {work} is not the kit's folder, so nothing was written to it.", "", "",
         {}, {}, false, {"foreign.txt"}},
        {"every catalog failing", {"/bad/catalog.json", "/missing/catalog.json"}, Tweak::none, Stop::never, 0,
         "No update could be checked for: {server}/bad/catalog.json: its signature does not check against the "
         "game's keys; {server}/missing/catalog.json: The requested URL returned error: 404.",
         "", "", {}, {"/bad/catalog.json", "/bad/catalog.json.sig", "/missing/catalog.json"}, false, marker_only},
        {"a catalog without homes", {"/nohomes/catalog.json"}, Tweak::none, Stop::never, 0,
         "No update could be checked for: the catalog lists no homes.", "", "", {},
         {"/nohomes/catalog.json", "/nohomes/catalog.json.sig"}, false, marker_only},
        {"a catalog without a usable home", {"/unusable/catalog.json"}, Tweak::none, Stop::never, 0,
         "No update could be checked for: the catalog lists no usable home.", "", "", {},
         {"/unusable/catalog.json", "/unusable/catalog.json.sig"}, false, marker_only},
        {"keep_going false at once", {"/good/catalog.json"}, Tweak::none, Stop::at_once, 0,
         "No update could be checked for: {server}/good/catalog.json: canceled.", "", "", {},
         {"/good/catalog.json"}, true, marker_only},
        {"keep_going false once the catalog was read", {"/good/catalog.json"}, Tweak::none, Stop::after_catalog, 0,
         "No update could be checked for: no home to ask.", kCounts, "", {}, good_asked, false, marker_only},
        {"the catalog's package name decides", {"/good/catalog.json"}, Tweak::none, Stop::never, 2,
         "Version 1.3.0 is available (this copy is 1.2.0).", kCounts, "v1.3.0", {"a", "b"},
         and_then(good_asked, sums_asked("a", "v1.3.0")), false, marker_only},
        {"the game's own package name when the catalog names none", {"/plain/catalog.json"}, Tweak::none,
         Stop::never, 2, "Version 1.2.5 is available (this copy is 1.2.0).", kCounts, "v1.2.5", {"a", "b"},
         and_then({"/plain/catalog.json", "/plain/catalog.json.sig"}, sums_asked("a", "v1.2.5")), false,
         marker_only},
        {"one home failing while another answers", {"/afail/catalog.json"}, Tweak::none, Stop::never, 2,
         "Version 1.3.0 is available (this copy is 1.2.0).", kCounts, "v1.3.0", {"b"},
         and_then({"/afail/catalog.json", "/afail/catalog.json.sig"}, sums_asked("b", "v1.3.0")), false,
         marker_only},
        {"every home failing", {"/bothbad/catalog.json"}, Tweak::none, Stop::never, 0,
         "No update could be checked for: the releases list is not JSON.", kCounts, "", {},
         {"/bothbad/catalog.json", "/bothbad/catalog.json.sig"}, false, marker_only},
        {"a list past the reader's bound", {"/huge/catalog.json"}, Tweak::none, Stop::never, 0,
         "No update could be checked for: the releases list is too large.", kCounts, "", {},
         {"/huge/catalog.json", "/huge/catalog.json.sig"}, false, marker_only},
        {"an empty list", {"/empty/catalog.json"}, Tweak::none, Stop::never, 0,
         "No update could be checked for: the releases list is not JSON.", kCounts, "", {},
         {"/empty/catalog.json", "/empty/catalog.json.sig"}, false, marker_only},
    };
    int row = 0;
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own base folder, so nothing carries over between rows; row3 is the
        // foreign-files row, whose file is checked after the loop.
        const fs::path base = folder() / ("row" + std::to_string(row++));
        orvex::sdl::UpdateSource s = source(base);
        for (const std::string& path : c.catalogs) {
            s.catalogs.push_back(server().url(path));
        }
        if (c.tweak == Tweak::no_keys) {
            s.keys.clear();
        } else if (c.tweak == Tweak::no_repo) {
            s.repo.clear();
        } else if (c.tweak == Tweak::foreign_files) {
            kv3test::write_file(work_in(base) / "foreign.txt", "the player's");
        }
        // Requests made before this row, so asked_since yields only this row's.
        const std::size_t asked_before = server().requests().size();
        // Starts non-empty: rows that never reach a catalog expect it empty, which shows the check
        // clears it first, and after_catalog's keep_going goes on only between that clearing and
        // the writing of the counts address.
        std::string counts = "left from before";
        const std::function<bool()> keep_going = [&] {
            return c.stop == Stop::never || (c.stop == Stop::after_catalog && counts.empty());
        };

        const orvex::UpdateCheck check = orvex::sdl::check_update(s, "", &counts, keep_going);

        std::string message = c.message;
        orvex::replace_all(message, "{server}", server().url(""));
        orvex::replace_all(message, "{work}", work_in(base).string());
        EXPECT_EQ(check.state, c.state);
        EXPECT_EQ(check.message, message);
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(check.tag, c.tag);
        std::vector<std::string> offered_by;
        for (const orvex::UpdateDownload& d : check.downloads) {
            offered_by.push_back(d.home);
            EXPECT_TRUE(d.package.browser_download_url.starts_with(server().url("/" + d.home + "/")));
        }
        EXPECT_EQ(offered_by, c.offered_by);
        const std::vector<std::string> asked = asked_since(asked_before);
        std::vector<std::string> expected_asked = c.asked;
        // A check told to stop at once may or may not have sent its first request, so the expected
        // list is cut to what was asked.
        if (c.asked_maybe && asked.size() < expected_asked.size()) {
            expected_asked.resize(asked.size());
        }
        EXPECT_EQ(asked, expected_asked);
        // "-" means neither the work folder nor the base holding it may exist afterwards.
        if (c.left == std::vector<std::string>{"-"}) {
            EXPECT_FALSE(fs::exists(work_in(base)));
            EXPECT_FALSE(fs::exists(base));
        } else {
            EXPECT_EQ(names_in(work_in(base)), c.left);
        }
    }
    // The player's file in the refused work folder is left untouched.
    EXPECT_EQ(kv3test::read_file(work_in(folder() / "row3") / "foreign.txt"), "the player's");
}

TEST_F(CheckUpdate, AHomeIsAskedForTheSettingsCountUnderItsTimeLimit)
{
    orvex::KitSettings settings;
    settings.releases_count = 33;
    settings.releases_seconds = 7;
    orvex::set_kit_settings(settings);
    publish_signed("good/catalog.json", catalog({{"a", "a", 1}}, kNamesPackage));
    kv3test::write_file(served() / "homes/a" / kRepo / "33.json", home_list("a"));
    orvex::sdl::UpdateSource s = source(folder() / "base");
    s.catalogs = {server().url("/good/catalog.json")};

    // A null counts pointer and an empty keep_going are accepted.
    const orvex::UpdateCheck check = orvex::sdl::check_update(s, "", nullptr, {});

    EXPECT_EQ(check.state, 2) << check.message;
    // The home's curl run: its list, its time limit, no cache.
    const std::string all = args();
    // args holds each curl run's arguments one per line; searching back from the home's list path
    // to the curl program's line finds the start of the run that fetched that list.
    const std::string run = all.substr(all.rfind(orvex::sdl::find_curl() + "\n", all.find("/homes/a/kv9-game/")));
    // The home's run carries the seven-second limit from releases_seconds, a no-cache header and
    // the list named by the count 33.
    EXPECT_NE(run.find("--max-time\n7\n"), std::string::npos) << run;
    EXPECT_NE(run.find("--header\nCache-Control: no-cache\n"), std::string::npos) << run;
    EXPECT_NE(run.find("/homes/a/kv9-game/33.json\n"), std::string::npos) << run;
    EXPECT_EQ(names_in(work_in(folder() / "base")), std::vector<std::string>{kMarker});
}

// Two checks share one base folder, and their requests must not interleave: the second asks for
// its catalog only after the first has fetched its checksums, and it finishes only after the
// first.
TEST_F(CheckUpdate, TwoChecksOfOneGameTakeTurns)
{
    // The same catalog under two addresses tells the checks' requests apart.
    publish_signed("first/catalog.json", catalog({{"a", "a", 1}, {"b", "b", 2}}, kNamesPackage));
    publish_signed("second/catalog.json", catalog({{"a", "a", 1}, {"b", "b", 2}}, kNamesPackage));
    serve_list("a", home_list("a"));
    serve_list("b", home_list("b"));
    serve_sums({"a", "b"});
    const fs::path base = folder() / "base";
    orvex::sdl::UpdateSource first = source(base);
    first.catalogs = {server().url("/first/catalog.json")};
    orvex::sdl::UpdateSource second = source(base);
    second.catalogs = {server().url("/second/catalog.json")};

    std::atomic<bool> second_waiting{false};
    std::atomic<bool> first_done{false};
    std::atomic<bool> second_done_before_first{false};
    std::string first_counts;
    std::string second_counts;
    // The first check holds still before its first home until the second
    // has been started and has had time to reach the work folder.
    bool paused = false;
    // On its first call after the catalog was taken, waits up to ten seconds for the second check
    // to call its own keep_going, then 400 ms more, so a second check that was not held back would
    // have time to send requests.
    const std::function<bool()> first_going = [&] {
        if (!first_counts.empty() && !paused) {
            paused = true;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!second_waiting && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        return true;
    };
    const std::function<bool()> second_going = [&] {
        // A call at all marks the second check as started and waiting.
        second_waiting = true;
        return true;
    };

    orvex::UpdateCheck first_check;
    orvex::UpdateCheck second_check;
    std::thread one([&] {
        first_check = orvex::sdl::check_update(first, "", &first_counts, first_going);
        first_done = true;
    });
    // The second starts once the first has its catalog.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Holds the second back until the first's catalog signature was requested, so the first is
    // already past its catalog.
    while (!server().requested("/first/catalog.json.sig", "") && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::thread two([&] {
        second_check = orvex::sdl::check_update(second, "", &second_counts, second_going);
        second_done_before_first = !first_done;
    });
    one.join();
    two.join();

    EXPECT_TRUE(second_waiting);
    EXPECT_FALSE(second_done_before_first);
    // Each check asks for its catalog and then only a's checksums for v1.3.0, and the second's
    // requests all follow the first's.
    EXPECT_EQ(asked_since(0),
              (std::vector<std::string>{"/first/catalog.json", "/first/catalog.json.sig", "/a/v1.3.0/SHA256SUMS",
                                        "/a/v1.3.0/SHA256SUMS.sig", "/second/catalog.json", "/second/catalog.json.sig",
                                        "/a/v1.3.0/SHA256SUMS", "/a/v1.3.0/SHA256SUMS.sig"}));
    for (const orvex::UpdateCheck* check : {&first_check, &second_check}) {
        EXPECT_EQ(check->state, 2);
        EXPECT_EQ(check->message, "Version 1.3.0 is available (this copy is 1.2.0).");
        ASSERT_EQ(check->downloads.size(), 2u);
        EXPECT_EQ(check->downloads[0].home, "a");
        EXPECT_EQ(check->downloads[1].home, "b");
        ASSERT_EQ(check->notes.size(), 1u);
        EXPECT_EQ(check->notes[0].body, "new maps");
    }
    EXPECT_EQ(first_counts, kCounts);
    EXPECT_EQ(second_counts, kCounts);
    EXPECT_EQ(names_in(work_in(base)), std::vector<std::string>{kMarker});
}

// A second check of the same source, started while the first holds still in its homes, keeps
// calling keep_going while it waits and gives up on the first false.
TEST_F(CheckUpdate, AWaitingCheckGivesUpWhenToldToStop)
{
    publish_signed("good/catalog.json", catalog({{"a", "a", 1}}, kNamesPackage));
    serve_list("a", home_list("a"));
    serve_sums({"a"});
    const fs::path base = folder() / "base";
    orvex::sdl::UpdateSource s = source(base);
    s.catalogs = {server().url("/good/catalog.json")};
    // The first check holds the folder until the second has given up.
    std::atomic<bool> second_gave_up{false};
    std::atomic<int> second_asked{0};
    std::atomic<bool> first_in_homes{false};
    std::string first_counts;
    const std::function<bool()> first_going = [&] {
        if (!first_counts.empty() && !first_in_homes) {
            first_in_homes = true;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!second_gave_up && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        return true;
    };
    orvex::UpdateCheck first_check;
    std::thread one([&] { first_check = orvex::sdl::check_update(s, "", &first_counts, first_going); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!first_in_homes && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::string second_counts = "left from before";
    const orvex::UpdateCheck second_check =
        orvex::sdl::check_update(s, "", &second_counts, [&] { return ++second_asked < 4; });
    second_gave_up = true;
    one.join();

    // The second gives up with counts cleared and no requests of its own: the server saw only the
    // first check's.
    EXPECT_EQ(second_check.state, 0);
    EXPECT_EQ(second_check.message, "No update could be checked for: canceled.");
    EXPECT_EQ(second_counts, "");
    EXPECT_EQ(second_asked, 4);
    EXPECT_EQ(first_check.state, 2) << first_check.message;
    EXPECT_EQ(asked_since(0), (std::vector<std::string>{"/good/catalog.json", "/good/catalog.json.sig",
                                                        "/a/v1.3.0/SHA256SUMS", "/a/v1.3.0/SHA256SUMS.sig"}));
}

}  // namespace

namespace {

// Steps of one game's checks over time, each with the catalogs it is
// served and what it must make of them.
struct RevisionStep {
    const char* what;
    std::vector<std::string> catalogs;  // served paths, asked in order
    int built_with;                     // the source's catalog_revision
    int state;
    std::string message;  // "{server}" stands for the server's address
    int recorded;         // the user folder's record afterwards; 0: none
    bool retired_asked = false;  // the old catalog's home was asked
};

TEST_F(CheckUpdate, ACatalogOlderThanTheOneTakenIsRefused)
{
    // Revision 5 names the home "a"; the older revision 3, still signed,
    // names "retired", a home since given up.
    const auto revision = [&](int number, const std::string& home) {
        std::string text = catalog({{home, home, 1}}, kNamesPackage);
        // "revision":3 is twelve characters, the whole field that catalog() writes, swapped for
        // the wanted number.
        text.replace(text.find("\"revision\":3"), 12, "\"revision\":" + std::to_string(number));
        return text;
    };
    publish_signed("new/catalog.json", revision(5, "a"));
    publish_signed("old/catalog.json", revision(3, "retired"));
    serve_list("a", home_list("a"));
    serve_list("retired", home_list("retired"));
    serve_sums({"a", "retired"});
    const std::string available = "Version 1.3.0 is available (this copy is 1.2.0).";
    // These steps share one user folder and run in order. Revision 5 is taken and recorded. A
    // later revision 3 is refused with both numbers named, and its home is not asked. With
    // revision 3 served before 5 in one source, 3 is refused, the check goes on to take 5, and the
    // record stays 5.
    const RevisionStep steps[] = {
        {"the newer catalog is taken and recorded", {"/new/catalog.json"}, 0, 2, available, 5},
        {"the older one served after it is refused", {"/old/catalog.json"}, 0, 0,
         "No update could be checked for: {server}/old/catalog.json: its revision 3 is older than revision 5, the "
         "one in use.",
         5},
        {"the older one first, the newer second", {"/old/catalog.json", "/new/catalog.json"}, 0, 2, available, 5},
    };
    // A fresh user folder has no record, so the game's built-in catalog_revision is the floor:
    // under 4, revision 3 is refused and nothing is recorded; under 3 it is taken, recorded as 3,
    // and its retired home is asked.
    const RevisionStep fresh_steps[] = {
        {"older than the game was built with", {"/old/catalog.json"}, 4, 0,
         "No update could be checked for: {server}/old/catalog.json: its revision 3 is older than revision 4, the "
         "one in use.",
         0},
        {"as old as the game was built with", {"/old/catalog.json"}, 3, 2, available, 3, true},
    };
    const auto run = [&](const RevisionStep& step, const fs::path& user) {
        SCOPED_TRACE(step.what);
        orvex::sdl::UpdateSource s = source(folder() / "base");
        s.catalog_revision = step.built_with;
        for (const std::string& path : step.catalogs) {
            s.catalogs.push_back(server().url(path));
        }
        const std::size_t args_before = args().size();

        const orvex::UpdateCheck check = orvex::sdl::check_update(s, user.string(), nullptr, {});

        std::string message = step.message;
        orvex::replace_all(message, "{server}", server().url(""));
        EXPECT_EQ(check.state, step.state);
        EXPECT_EQ(check.message, message);
        // Only this step's curl arguments; a home's list address carries homes/<folder>, so the
        // retired home shows up only if it was asked.
        const std::string asked = args().substr(args_before);
        EXPECT_EQ(asked.find("homes/retired") != std::string::npos, step.retired_asked)
            << "a refused catalog's homes are not asked";
        // The record is a comment line followed by revision=<number>, written only when a catalog
        // is taken.
        const fs::path record = user / "setup-kit-catalog-revision.txt";
        if (step.recorded == 0) {
            EXPECT_FALSE(fs::exists(record));
        } else {
            EXPECT_EQ(kv3test::read_file(record),
                      "# The newest games catalog this folder took (orvex-setup-kit): an older one is refused.\n"
                      "revision=" +
                          std::to_string(step.recorded) + "\n");
        }
    };
    for (const RevisionStep& step : steps) {
        run(step, folder() / "user");
    }
    for (const RevisionStep& step : fresh_steps) {
        run(step, folder() / "fresh-user");
    }
    EXPECT_EQ(names_in(work_in(folder() / "base")), std::vector<std::string>{kMarker});
}

}  // namespace
