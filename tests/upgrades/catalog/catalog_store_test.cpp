/*
 * Tests the catalog store's start-up load and its later take of a fetched catalog. For each case
 * the test lays out cache files signed by key A or B, runs the load through logged, which returns
 * the log it wrote, and then checks four things: the log text, the games table, the revision in
 * use and which files remain in the cache folder. The built-in catalog's revision is 16 in every
 * expectation, so a cache must be newer than 16 to be used.
 */
#include "upgrades/catalog/catalog_store.h"

#include "net/keys/trusted_keys.h"
#include "upgrades/catalog/catalog_cache.h"
#include "upgrades/run_games.h"

#include "tests/upgrades/catalog/catalog_cache_fixture.h"
#include "tests/upgrades/fresh_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>

// The start-up load and the take of a fetched catalog publish the games
// table, which is made once a process: each test runs in a fresh start.
namespace {

using namespace cattest;
using ::testing::HasSubstr;
using ::testing::Not;

// Adds to the base fixture a sources.json that trusts only key A, so in these tests anything
// signed by B counts as not signed.
class CatalogStoreTest : public CatalogCacheTest {
protected:
    // sources.json in the assets folder: one https address, key A.
    void SetUp() override
    {
        CatalogCacheTest::SetUp();
        kv3test::write_file(assets() / "sources.json",
                            R"({"sources": 1, "catalog": ["https://catalog.example/games.json"], "keys": [")" +
                                a.public_hex() + "\"]}");
    }

    // Runs the start-up load and returns its log; check_run true takes the check-run path, on
    // which the catalog is not asked for.
    std::string load(bool check_run = false)
    {
        return logged([&] { store.load_at_start(check_run); });
    }

    // Looks the key up in the published games table; game is only an out value, so the result is
    // just whether the key is there.
    static bool known(const std::string& key)
    {
        upgrades::update::Game game = 0;
        return upgrades::update::find_game(key, game);
    }
};

TEST_F(CatalogStoreTest, ANewerSignedCacheIsMergedAndPublished)
{
    in_fresh_process([&] {
        // Revision 20 is newer than the built-in 16 and the signature is A's, so this cache is
        // merged and zed becomes known.
        const std::string text = catalog_text(20, "", extra_game("zed"));
        cache_catalog(text, a);
        const std::string log = load();
        EXPECT_THAT(log, HasSubstr("kv3: launcher: sources: " + (assets() / "sources.json").string()));
        EXPECT_THAT(log, HasSubstr("catalog: revision 20, fetched (8 games)"));
        EXPECT_THAT(log, HasSubstr("catalog: homes: github, codeberg"));
        EXPECT_THAT(log, HasSubstr("catalog: asked at https://hexfall.games/catalog/games.json"));
        EXPECT_THAT(log, HasSubstr("catalog: kv3 names an original download"));
        EXPECT_EQ(sdlfe::catalog_revision_in_use(), 20);
        EXPECT_TRUE(known("zed"));
        // catalog_text_in_use is read under its mutex, and it must equal the cached text byte for
        // byte.
        const std::lock_guard<std::mutex> lock(sdlfe::catalog_text_mutex);
        EXPECT_EQ(sdlfe::catalog_text_in_use, text);
    });
}

TEST_F(CatalogStoreTest, ACacheOfTheBuiltInRevisionIsNotUsed)
{
    in_fresh_process([&] {
        // An equal revision counts as not newer, so zed stays unknown, yet the cached games.json
        // is left on disk.
        cache_catalog(catalog_text(16, "", extra_game("zed")), a);
        const std::string log = load();
        EXPECT_THAT(log, HasSubstr("the cache's revision 16 is not newer than the built-in 16: the built-in one"));
        EXPECT_FALSE(known("zed"));
        EXPECT_TRUE(fs::exists(cache() / "games.json"));
    });
}

TEST_F(CatalogStoreTest, ARevocationInKeysTxtUnsignsTheCacheAndArtIsPrunedButNotTheLaunchersOwn)
{
    in_fresh_process([&] {
        cache_catalog(catalog_text(20, "", extra_game("zed")), a);
        // A keys.txt revoking A, with a CRLF ending, makes the A-signed cache count as not signed,
        // so the built-in 16 is used instead.
        kv3test::write_file(cache() / "keys.txt", "revoked " + a.public_hex() + "\r\n");
        // badge_qm.png fails its sha256 and is removed, while badge_kv3.png, which the assets
        // folder also holds, is neither removed nor logged.
        kv3test::write_file(cache() / "badge_qm.png", "stale");
        kv3test::write_file(cache() / "badge_kv3.png", "stale");
        kv3test::write_file(assets() / "badge_kv3.png", "the launcher's own");
        const std::string log = load();
        EXPECT_THAT(log, HasSubstr("catalog: the cache is not signed: not used"));
        EXPECT_THAT(log, HasSubstr("catalog: the built-in one (revision 16)"));
        EXPECT_THAT(log, HasSubstr("art badge_qm.png in the cache: not its sha256: removed"));
        EXPECT_THAT(log, Not(HasSubstr("badge_kv3.png")));
        EXPECT_EQ(sdlfe::catalog_revision_in_use(), 16);
        EXPECT_FALSE(known("zed"));
        EXPECT_FALSE(fs::exists(cache() / "badge_qm.png"));
        EXPECT_TRUE(fs::exists(cache() / "badge_kv3.png"));
    });
}

TEST_F(CatalogStoreTest, TheCachedCatalogsRevocationsAreAppliedAgainAtStart)
{
    in_fresh_process([&] {
        // keys.txt was never written (its write failed when the catalog was
        // fetched): the signed cache still revokes B.
        cache_catalog(catalog_text(20, key_list("revoked_keys", {b.public_hex()})), a);
        load();
        EXPECT_EQ(upgrades::update::copy_revoked_keys(), std::vector<std::string>{b.public_hex()});
        EXPECT_EQ(kv3test::read_file(cache() / "keys.txt"), "revoked " + b.public_hex() + "\n");
    });
}

TEST_F(CatalogStoreTest, AnOldCachedCatalogsKeyChangesAreNotApplied)
{
    in_fresh_process([&] {
        // Signed, but older than the built-in one: the key it names next may
        // have been retired since.
        cache_catalog(catalog_text(15, key_list("next_keys", {b.public_hex()}) +
                                           key_list("revoked_keys", {a.public_hex()})),
                      a);
        const std::string log = load();
        EXPECT_THAT(log, HasSubstr("the cache's revision 15 is not newer than the built-in 16: the built-in one"));
        EXPECT_EQ(upgrades::update::copy_added_keys(), std::vector<std::string>{});
        EXPECT_EQ(upgrades::update::copy_revoked_keys(), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(cache() / "keys.txt"));
    });
}

TEST_F(CatalogStoreTest, KeptEntriesAreMergedOnlySignedAndWhileInstalled)
{
    in_fresh_process([&] {
        // An empty reason means the key is neither installed nor linked; every key but old gets a
        // reason.
        store.kept_reason = [](const std::string& key) { return key == "old" ? "" : "installed here"; };
        const std::string zed = catalog_text(17, "", extra_game("zed"));
        const std::string yak = catalog_text(17, "", extra_game("yak"));
        // zed is signed by A and merged. yak is signed by B, so it is skipped but stays on disk.
        // old has no reason, so its file is deleted. kv3.json is never read and stays.
        fs::create_directories(cache() / "kept");
        kv3test::write_file(cache() / "kept/zed.json", zed);
        kv3test::write_file(cache() / "kept/zed.json.sig", a.sign(zed));
        kv3test::write_file(cache() / "kept/yak.json", yak);
        kv3test::write_file(cache() / "kept/yak.json.sig", b.sign(yak));
        kv3test::write_file(cache() / "kept/old.json", zed);
        kv3test::write_file(cache() / "kept/kv3.json", "not even read");
        const std::string log = load();
        EXPECT_THAT(log, HasSubstr("catalog: zed kept: installed here"));
        EXPECT_THAT(log, HasSubstr("catalog: kept yak: not used: not signed by the launcher's keys"));
        EXPECT_THAT(log, HasSubstr("catalog: old forgotten: not in the catalog, and not installed or linked here"));
        EXPECT_THAT(log, HasSubstr("catalog: the built-in one and the kept entries (8 games)"));
        EXPECT_TRUE(known("zed"));
        EXPECT_FALSE(known("yak"));
        EXPECT_TRUE(fs::exists(cache() / "kept/yak.json"));
        EXPECT_FALSE(fs::exists(cache() / "kept/old.json"));
        EXPECT_TRUE(fs::exists(cache() / "kept/kv3.json"));
    });
}

TEST_F(CatalogStoreTest, ACheckRunWithoutTestVariablesAsksNothing)
{
    in_fresh_process([&] {
        const fs::path asks = temp.path() / "asks.txt";
        // KV3_CURL_ARGS_TO would record any fetch's arguments in asks.txt, so the file not
        // existing shows nothing was asked.
        kv3test::EnvVar args("KV3_CURL_ARGS_TO", asks.string());
        const std::string log = load(true);
        EXPECT_THAT(log, HasSubstr("catalog: not asked in a check run"));
        EXPECT_FALSE(fs::exists(asks));
        bool test = false;
        // catalog_fetch_wanted also refuses a check run when no test variables are set.
        EXPECT_FALSE(sdlfe::catalog_fetch_wanted(true, &test));
    });
}

TEST_F(CatalogStoreTest, WithoutAWriteFolderTheBuiltInOneIsUsedAndTheHomesLogged)
{
    in_fresh_process([&] {
        cache_catalog(catalog_text(20), a);
        // With write_dir empty the signed revision-20 cache is ignored, the built-in 16 is used,
        // and both fetch and take_fetched return false.
        store.write_dir.clear();
        const std::string log = load();
        EXPECT_THAT(log, HasSubstr("catalog: the built-in one (revision 16)"));
        EXPECT_THAT(log, HasSubstr("catalog: homes: github, codeberg"));
        EXPECT_FALSE(store.fetch(true));
        EXPECT_FALSE(store.take_fetched());
    });
}

TEST_F(CatalogStoreTest, AFetchedCatalogIsTakenOnceAndItsGameEntryKept)
{
    in_fresh_process([&] {
        // The start-up load runs before any cache exists, so the fetched catalog only arrives
        // through take_fetched.
        load();
        const std::string text = catalog_text(20, "", extra_game("zed"));
        cache_catalog(text, a);
        const std::string log = logged([&] { EXPECT_TRUE(store.take_fetched()); });
        EXPECT_THAT(log, HasSubstr("catalog: revision 20 in use (fetched while open, 8 games)"));
        EXPECT_EQ(sdlfe::catalog_revision_in_use(), 20);
        EXPECT_TRUE(known("zed"));
        // A second take finds nothing new to take and returns false.
        EXPECT_FALSE(store.take_fetched());

        // Keeping zed copies its catalog text, and A's signature plus a newline, into kept/; kv3
        // gets no kept file.
        sdlfe::keep_catalog_entry(store, "zed");
        sdlfe::keep_catalog_entry(store, "kv3");
        EXPECT_EQ(kv3test::read_file(cache() / "kept/zed.json"), text);
        EXPECT_EQ(kv3test::read_file(cache() / "kept/zed.json.sig"), a.sign(text) + "\n");
        EXPECT_FALSE(fs::exists(cache() / "kept/kv3.json"));
        // An equal entry is left as it is.
        const std::string again = logged([&] { sdlfe::keep_catalog_entry(store, "zed"); });
        EXPECT_EQ(again, "");
    });
}

TEST_F(CatalogStoreTest, KeysOutsideThePlainRuleGetNoKeptEntry)
{
    // Each key breaks the rule in one way: an upper-case letter, a length of 64, or a path part.
    // None of them creates the kept folder.
    for (const std::string& key : {std::string("Zed"), std::string(64, 'z'), std::string("../x")}) {
        sdlfe::write_kept_entry(store, key, "text", "signature");
    }
    EXPECT_FALSE(fs::exists(cache() / "kept"));
    // Sixty-three lower-case letters pass, so the limit lies between 63 and 64 bytes.
    sdlfe::write_kept_entry(store, std::string(63, 'z'), "text", "signature");
    EXPECT_TRUE(fs::exists(cache() / "kept" / (std::string(63, 'z') + ".json")));
}

} // namespace
