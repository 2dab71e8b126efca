/*
 * Tests CatalogStore::fetch and the helpers around it against catalogs served from a folder, and
 * against a local HTTP server. A fetched catalog is cached only when a trusted key signed it and
 * its revision is above the cache's, the built-in 16 and the one in use; of equal revisions the
 * first address wins. Next and revoked keys carried in a signed catalog change which keys are
 * trusted, and the fixture's trust resets them before each case. A forked child runs the start-up
 * load to see which revision a stop part way through caching leaves. Other tests cover art
 * fetching, the closing flag, when a fetch is wanted and where addresses come from.
 */
#include "upgrades/catalog/catalog_art.h"
#include "upgrades/catalog/catalog_cache.h"
#include "upgrades/catalog/catalog_store.h"

#include "net/closing.h"
#include "net/keys/trusted_keys.h"
#include "orvex/checks/sha256.h"
#include "startup/settings.h"

#include "tests/support/http_server.h"
#include "tests/support/kill_at_step.h"
#include "tests/upgrades/catalog/catalog_cache_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

namespace {

using namespace cattest;
using ::testing::HasSubstr;
using ::testing::Not;

using CatalogFetch = CatalogCacheTest;

// Lower-case hex SHA-256 of the bytes, in the form a catalog's art sums take.
std::string sha_of(const std::string& bytes) { return orvex::sha256_hex(bytes.data(), bytes.size()); }

TEST_F(CatalogFetch, RefusesWhatNoTrustedKeySigned)
{
    const std::string text = catalog_text(20);
    struct Case {
        const char* what;
        std::string signature;  // empty: no .sig served
        const char* line;
    };
    const std::vector<Case> cases = {
        {"unsigned", "", "not used: no signature"},
        {"tampered", a.sign(text + " ") + "\n", "its signature does not check against the launcher's keys"},
        {"by a key not trusted", b.sign(text) + "\n", "its signature does not check against the launcher's keys"},
    };
    for (const Case& c : cases) {
        // The served folder is emptied each time so a signature from an earlier case is not left
        // beside the text.
        fs::remove_all(served());
        fs::create_directories(served());
        serve("games.json", text, nullptr);
        if (!c.signature.empty()) {
            kv3test::write_file(served() / "games.json.sig", c.signature);
        }
        trust({file_address("games.json")});
        bool newer = true;
        // fetch returns true only when it cached a newer catalog; its log goes to stdout and is
        // captured here.
        const std::string log = logged([&] { newer = store.fetch(true); });
        EXPECT_FALSE(newer) << c.what;
        EXPECT_THAT(log, HasSubstr(c.line)) << c.what;
        EXPECT_FALSE(fs::exists(cache() / "games.json")) << c.what;
    }
}

TEST_F(CatalogFetch, TakesTheHighestSignedRevisionAndTheFirstOfEqualOnes)
{
    const std::string first = catalog_text(21, "\"counts\": \"https://first.example/count\",");
    const std::string second = catalog_text(21, "\"counts\": \"https://second.example/count\",");
    serve("one/games.json", catalog_text(20), &a);
    serve("two/games.json", first, &a);
    serve("three/games.json", second, &a);
    // Revision 22 is the highest but signed by key b, which is not trusted, so 21 is taken.
    serve("four/games.json", catalog_text(22), &b);  // higher, but not trusted
    trust({file_address("one/games.json"), file_address("two/games.json"), file_address("three/games.json"),
           file_address("four/games.json")});
    bool newer = false;
    const std::string log = logged([&] { newer = store.fetch(true); });
    EXPECT_TRUE(newer);
    EXPECT_THAT(log, HasSubstr("catalog: revision 21 cached"));
    // Both 21s are signed by a; the one at the earlier address is cached, with its own signature.
    EXPECT_EQ(kv3test::read_file(cache() / "games.json"), first);
    EXPECT_EQ(kv3test::read_file(cache() / "games.json.sig"), a.sign(first) + "\n");
    EXPECT_FALSE(fs::exists(cache() / "games.json.part"));
}

TEST_F(CatalogFetch, KeepsACacheOfAnEqualOrHigherRevision)
{
    const std::string cached = catalog_text(20, "\"counts\": \"https://cached.example/count\",");
    // An offer equal to the cached 20 or below it keeps the cache; the cache is rewritten before
    // each offer.
    for (const int offered : {20, 19}) {
        cache_catalog(cached, a);
        serve("games.json", catalog_text(offered), &a);
        trust({file_address("games.json")});
        bool newer = true;
        const std::string log = logged([&] { newer = store.fetch(true); });
        EXPECT_FALSE(newer) << offered;
        EXPECT_THAT(log, HasSubstr("revision " + std::to_string(offered) + ", the cache's is 20: kept")) << offered;
        EXPECT_EQ(kv3test::read_file(cache() / "games.json"), cached) << offered;
    }
}

TEST_F(CatalogFetch, KeyRotationTakesARevisionSignedOnlyByTheNextKey)
{
    // Revision 19 signed by trusted key a lists b as a next key, so keys.txt comes to hold b.
    serve("games.json", catalog_text(19, key_list("next_keys", {b.public_hex()})), &a);
    trust({file_address("games.json")});
    const std::string first = logged([&] { EXPECT_TRUE(store.fetch(true)); });
    EXPECT_THAT(first, HasSubstr("its keys taken (1 next, 0 revoked)"));
    EXPECT_EQ(kv3test::read_file(cache() / "keys.txt"), b.public_hex() + "\n");

    // Revision 20 is signed only by b and revokes a; it is taken because b became trusted through
    // the first fetch.
    serve("games.json", catalog_text(20, key_list("revoked_keys", {a.public_hex()})), &b);
    const std::string second = logged([&] { EXPECT_TRUE(store.fetch(true)); });
    EXPECT_THAT(second, HasSubstr("revision 20 cached"));
    EXPECT_EQ(kv3test::read_file(cache() / "keys.txt"), b.public_hex() + "\nrevoked " + a.public_hex() + "\n");
    EXPECT_EQ(upgrades::update::trusted_keys(), std::vector<std::string>{b.public_hex()});
}

TEST_F(CatalogFetch, OnlyARevisionAboveTheBuiltInOneAndTheOneInUseIsTakenWithItsKeys)
{
    struct Case {
        int offered;
        // A revision is taken only above the larger of the one in use and 16, so 17 with none in
        // use is taken and 19 with 19 in use is not.
        int in_use;  // 0: none yet, the built-in one (16) stands
        bool taken;
    };
    const Case cases[] = {{5, 0, false}, {16, 0, false}, {17, 0, true}, {19, 19, false}, {18, 20, false},
                          {21, 20, true}};
    // revision_in_use is shared by the whole process, so its value is saved here and put back
    // after the cases.
    const int before = sdlfe::revision_in_use.load();
    for (const Case& c : cases) {
        SCOPED_TRACE("revision " + std::to_string(c.offered) + ", in use " + std::to_string(c.in_use));
        fs::remove_all(cache());
        trust({file_address("games.json")});
        sdlfe::revision_in_use.exchange(c.in_use);
        serve("games.json", catalog_text(c.offered, key_list("next_keys", {b.public_hex()})), &a);
        // newer starts at the opposite of the expected result, so the check proves fetch set it.
        bool newer = !c.taken;
        const std::string log = logged([&] { newer = store.fetch(true); });
        EXPECT_EQ(newer, c.taken);
        EXPECT_EQ(fs::exists(cache() / "games.json"), c.taken);
        EXPECT_EQ(fs::exists(cache() / "keys.txt"), c.taken);
        // The next key is added only along with a catalog that was taken.
        EXPECT_EQ(upgrades::update::copy_added_keys(),
                  c.taken ? std::vector<std::string>{b.public_hex()} : std::vector<std::string>{});
        if (!c.taken) {
            EXPECT_THAT(log, HasSubstr("kv3: launcher: catalog: revision " + std::to_string(c.offered) +
                                       ", the one in use is " + std::to_string(std::max(c.in_use, 16)) +
                                       ": not taken\n"));
        }
    }
    sdlfe::revision_in_use.exchange(before);
}

TEST_F(CatalogFetch, AFolderOnTheCatalogsNameEndsTheFetchWithoutAPartFile)
{
    serve("games.json", catalog_text(20), &a);
    trust({file_address("games.json")});
    // A folder where the cached catalog goes stops the write; no part file is left and nothing
    // reads as cached.
    fs::create_directories(cache() / "games.json");
    bool newer = true;
    logged([&] { newer = store.fetch(true); });
    EXPECT_FALSE(newer);
    EXPECT_TRUE(fs::is_directory(cache() / "games.json"));
    EXPECT_FALSE(fs::exists(cache() / "games.json.part"));
    EXPECT_EQ(sdlfe::read_cached_catalog(store), "");
}

TEST_F(CatalogFetch, ATextAndASignatureOfDifferentFetchesReadAsNotSigned)
{
    const std::string older = catalog_text(20);
    const std::string newer = catalog_text(21);
    cache_catalog(older, a);
    // The signature is of revision 20 but the text is now 21, so the pair reads as not signed.
    kv3test::write_file(cache() / "games.json", newer);
    bool not_signed = false;
    EXPECT_EQ(sdlfe::read_cached_catalog(store, &not_signed), "");
    EXPECT_TRUE(not_signed);
    EXPECT_FALSE(store.take_fetched());
}

// The revision the next start takes into use, from the start-up load run in
// a child: this process keeps its sources, keys and games table.
int revision_at_next_start(const sdlfe::CatalogStore& store)
{
    // stdout is flushed before the fork so that buffered output is not written again by the child.
    std::fflush(stdout);
    // The child runs the start-up load and exits with the revision it took into use; the parent
    // reads that from the exit status.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2(quiet, 1);
        sdlfe::CatalogStore start = store;
        start.load_at_start(false);
        std::fflush(stdout);
        ::_exit(sdlfe::catalog_revision_in_use());
    }
    int status = 0;
    // Gives -1 when the fork fails, the wait fails or the child did not exit normally.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(CatalogFetch, AStopWhileTheCacheIsWrittenLeavesTheOldPairOrTheNew)
{
    // Start-up sources that trust key a, which the child's start-up load uses.
    kv3test::write_file(assets() / "sources.json",
                        R"({"sources": 1, "catalog": ["https://catalog.example/games.json"], "keys": [")" +
                            a.public_hex() + "\"]}");
    serve("games.json", catalog_text(21), &a);
    trust({file_address("games.json")});
    std::set<int> seen;
    // The fetch is stopped after each of its steps in turn; each time the cache is first reset to
    // a signed revision 20.
    kv3test::kill_after_each_step(
        [&] {
            fs::remove_all(cache());
            cache_catalog(catalog_text(20), a);
        },
        [&] { return store.fetch(true); },
        [&](int steps, kv3test::StepEnd end) {
            SCOPED_TRACE("killed after " + std::to_string(steps) + " steps");
            // A stop must leave either no change or the finished change, never a failed fetch.
            ASSERT_NE(end, kv3test::StepEnd::failed);
            const int revision = revision_at_next_start(store);
            EXPECT_TRUE(revision == 20 || revision == 21) << "revision " << revision;
            if (end == kv3test::StepEnd::done) {
                EXPECT_EQ(revision, 21);
            }
            seen.insert(revision);
            EXPECT_FALSE(fs::exists(cache() / "games.json.part"));
            EXPECT_FALSE(fs::exists(cache() / "games.json.sig.part"));
        });
    // Both outcomes must occur over all the stopping points: the old pair before the switch, the
    // new after.
    EXPECT_EQ(seen, (std::set<int>{20, 21}));
}

TEST_F(CatalogFetch, ATestFetchAsksOnlyFileAddresses)
{
    serve("games.json", catalog_text(20), &a);
    trust({"https://catalog.example/games.json", file_address("games.json")});
    const std::string log = logged([&] { EXPECT_TRUE(store.fetch(true)); });
    EXPECT_THAT(log, HasSubstr("catalog at https://catalog.example/games.json: not asked in a check run"));
}

TEST_F(CatalogFetch, FetchesArtThatChecksAndNeverWhatTheAssetsCarry)
{
    const std::string good = png_bytes("good picture");
    const std::string carried = png_bytes("the launcher's own");
    const std::string game = extra_game(
        "zed", {{"badge", quoted("badge_zed.png")},
                {"badge_sha256", quoted(sha_of(good))},
                {"heading_badge", quoted("head_zed.png")},
                {"heading_badge_sha256", quoted(sha_of(png_bytes("other")))},
                {"card", quoted("card_zed.png")},
                {"card_sha256", quoted(sha_of(png_bytes("card")))}});
    const std::string text = catalog_text(20, "", game);
    serve("games.json", text, &a);
    kv3test::write_file(served() / "art/badge_zed.png", good);
    // The heading art does not match its catalog sum, so it is not kept.
    kv3test::write_file(served() / "art/head_zed.png", png_bytes("not the catalog's"));
    kv3test::write_file(served() / "art/card_zed.png", png_bytes(""));
    // A badge for kv3 in the assets folder is one the launcher carries; fetch must neither fetch
    // it nor mention it.
    kv3test::write_file(assets() / "badge_kv3.png", carried);
    trust({file_address("games.json")});
    const std::string log = logged([&] { EXPECT_TRUE(store.fetch(true)); });
    EXPECT_EQ(kv3test::read_file(cache() / "badge_zed.png"), good);
    EXPECT_THAT(log, HasSubstr("art head_zed.png not kept: not the catalog's sha256"));
    EXPECT_THAT(log, HasSubstr("art card_zed.png not fetched: not a PNG"));
    EXPECT_FALSE(fs::exists(cache() / "head_zed.png"));
    EXPECT_FALSE(fs::exists(cache() / "card_zed.png"));
    EXPECT_FALSE(fs::exists(cache() / "badge_kv3.png"));
    EXPECT_THAT(log, Not(HasSubstr("badge_kv3.png")));
}

TEST_F(CatalogFetch, AnAddressWithoutASlashFetchesNoArt)
{
    const std::string good = png_bytes("picture");
    upgrades::update::Catalog catalog;
    catalog.games.resize(1);
    catalog.games[0].badge = "badge_zed.png";
    catalog.games[0].badge_sha256 = sha_of(good);
    kv3test::write_file(temp.path() / "art/badge_zed.png", good);
    fs::create_directories(cache());
    // The catalog address has no slash, so no folder for the art can be formed and fetch_art does
    // nothing, not even log.
    const std::string log = logged([&] { sdlfe::fetch_art(catalog, "games.json", cache().string(), "", true); });
    EXPECT_EQ(log, "");
    EXPECT_FALSE(fs::exists(cache() / "badge_zed.png"));
}

TEST_F(CatalogFetch, LoopbackServerAnswersAreCheckedTheSameWay)
{
    // The variable lets downloads use plain HTTP to the local server.
    kv3test::EnvVar local("KV3_DOWNLOAD_LOCAL_HTTP", "1");
    kv3test::HttpServer server(served());
    ASSERT_TRUE(server.running()) << server.error();
    const std::string text = catalog_text(20);
    serve("good/games.json", text, &a);
    serve("bad/games.json", catalog_text(21), &b);
    // The address served with b's signature is listed first and refused; the next one, signed by
    // a, is cached.
    trust({server.url("/bad/games.json"), server.url("/good/games.json")});
    const std::string log = logged([&] { EXPECT_TRUE(store.fetch(false)); });
    EXPECT_THAT(log, HasSubstr("/bad/games.json: not used: its signature does not check"));
    EXPECT_EQ(kv3test::read_file(cache() / "games.json"), text);
    bool no_cache = false;
    // At least one request must carry no-cache, so the answers come from the server and not a
    // cache on the way.
    for (const std::string& request : server.requests()) {
        no_cache = no_cache || request.find("no-cache") != std::string::npos;
    }
    EXPECT_TRUE(no_cache);
}

// Quickly: long before the catalog's own time, two minutes here, is over.
TEST_F(CatalogFetch, TheClosingFlagEndsANeverAnsweringAskQuickly)
{
    std::vector<std::string> lines;
    // The catalog's time limit is set to 120 seconds, so an end within 60 can only come from the
    // closing flag.
    sdlfe::own::apply_settings_text(R"({"catalog_seconds": 120})", "test settings", lines);
    kv3test::EnvVar local("KV3_DOWNLOAD_LOCAL_HTTP", "1");
    kv3test::HttpServer server(served());
    ASSERT_TRUE(server.running()) << server.error();
    serve("games.json", catalog_text(20), &a);
    // The server stalls at once on this path, so the ask never gets an answer.
    server.set_control(R"({"/games.json": {"stall_after": 0}})");
    trust({server.url("/games.json")});
    bool newer = true;
    const auto start = std::chrono::steady_clock::now();
    std::thread fetch([&] { newer = store.fetch(false); });
    // The wait gives the fetch time to start its ask before closing is set.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sdlfe::set_closing(true);
    fetch.join();
    // Settings are reset after the join so the longer limit does not carry into later tests.
    sdlfe::own::reset_settings();
    EXPECT_FALSE(newer);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << "only an ask that ran out";
    EXPECT_FALSE(fs::exists(cache() / "games.json"));
}

TEST(CatalogFetchWanted, FollowsTheRunAndTheTestVariables)
{
    struct Case {
        bool check_run;
        bool url;
        bool sources;
        bool live;
        bool wanted;
        bool test;
    };
    // Outside a check run a fetch is always wanted; in one it is wanted only with a URL, a sources
    // file or a live check set. The test flag is set when a URL or sources file is given without a
    // live check.
    const std::vector<Case> cases = {
        {false, false, false, false, true, false}, {false, true, false, false, true, true},
        {true, false, false, false, false, false}, {true, false, false, true, true, false},
        {true, true, false, false, true, true},    {true, false, true, false, true, true},
        {true, false, true, true, true, false},
    };
    for (const Case& c : cases) {
        kv3test::EnvVar url("KV3_CATALOG_URL", c.url ? std::optional<std::string>("file:///x") : std::nullopt);
        kv3test::EnvVar sources("KV3_SOURCES_FILE", c.sources ? std::optional<std::string>("/x") : std::nullopt);
        kv3test::EnvVar live("KV3_LIVE_CHECK", c.live ? std::optional<std::string>("1") : std::nullopt);
        // test starts at the opposite of the expected value, so the check proves
        // catalog_fetch_wanted set it.
        bool test = !c.test;
        EXPECT_EQ(sdlfe::catalog_fetch_wanted(c.check_run, &test), c.wanted);
        EXPECT_EQ(test, c.test);
    }
}

TEST_F(CatalogFetch, AddressesComeFromTheVariableOrTheCacheThenTheSources)
{
    {
        kv3test::EnvVar url("KV3_CATALOG_URL", "file:///a|file:///b|file:///c");
        // The variable gives the addresses itself, and it is split only at its first bar: two
        // addresses come out.
        EXPECT_EQ(sdlfe::catalog_addresses(store), (std::vector<std::string>{"file:///a", "file:///b|file:///c"}));
    }
    cache_catalog(catalog_text(20, R"("catalog_sources": ["https://c.example/g.json", "https://s.example/g.json"],)"),
                  a);
    trust({"https://s.example/g.json", "https://t.example/g.json"});
    // The cached catalog's sources come first, then the trusted sources, and s.example, listed in
    // both, appears once.
    EXPECT_EQ(sdlfe::catalog_addresses(store),
              (std::vector<std::string>{"https://c.example/g.json", "https://s.example/g.json",
                                        "https://t.example/g.json"}));
    // With key a revoked, the cached catalog, signed by a, no longer counts, so only the sources'
    // addresses are left.
    upgrades::update::revoke_keys({a.public_hex()});
    EXPECT_EQ(sdlfe::catalog_addresses(store),
              (std::vector<std::string>{"https://s.example/g.json", "https://t.example/g.json"}));
}

} // namespace
