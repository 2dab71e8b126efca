// Runs of the built launcher given a genuine but old signed catalog: one
// whose revision is below the built-in one and that names a key as the next
// one, a key that a newer catalog has retired since. Neither the fetch nor
// the next start may take that key, so a release signed by it never
// installs.
#include "tests/screens/runs/release_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using screentest::ReleaseRun;

class OldCatalogRun : public ReleaseRun {
protected:
    // The built-in catalog at revision 5, naming the releases' key (the
    // retired one) as the next key, signed by the key the launcher trusts.
    std::string old_catalog() const
    {
        std::string text = upgrades::update::builtin_catalog_json();
        const std::string revision = "\"revision\": 16,";
        const std::size_t at = text.find(revision);
        EXPECT_NE(at, std::string::npos);
        text.replace(at, revision.size(), "\"revision\": 5, \"next_keys\": [\"" + key_.public_hex() + "\"],");
        return text;
    }

    std::string signed_by_trusted(const std::string& text) const { return trusted_.sign(text) + "\n"; }

    fs::path cache() const { return run() / "write/catalog"; }

    // keys.txt as a fresh write folder has it: the trusted key alone.
    std::string trusted_keys_text() const { return trusted_.public_hex() + "\n"; }

    // A run that installs Ostrand's release, whose SHA256SUMS only the
    // retired key signed. The list comes from a home whose SHA256SUMS must
    // be signed (the first of two given).
    Env install_env()
    {
        Env env = environment({release("osr", "osr-v1.0.0")});
        env["KV3_GAMES_API"] = server_->url("/releases.json") + "|" + server_->url("/none.json");
        env["KV3_LAUNCHER_GAME_INSTALL"] = "osr";
        return env;
    }

    // The install was refused for its signature: nothing of it is here.
    void expect_refused(const kv3test::LauncherOutcome& outcome) const
    {
        EXPECT_NE(outcome.out.find("SHA256SUMS.sig does not check against the launcher's keys"), std::string::npos)
            << outcome.out;
        EXPECT_EQ(installed_tag("osr"), "");
        EXPECT_FALSE(fs::exists(program_of("osr")));
    }

    kv3test::TestKey trusted_;
};

TEST_F(OldCatalogRun, AFetchedOldCatalogIsNotCachedAndItsKeyNeverSignsARelease)
{
    const std::string catalog = old_catalog();
    kv3test::write_file(www() / "catalog/games.json", catalog);
    kv3test::write_file(www() / "catalog/games.json.sig", signed_by_trusted(catalog));
    // A check run that asks the catalog address for real, at its start.
    Env fetch = environment({});
    fetch["KV3_CATALOG_URL"] = server_->url("/catalog/games.json");
    fetch["KV3_LIVE_CHECK"] = "1";
    const Env install = install_env();
    kv3test::write_file(cache() / "keys.txt", trusted_keys_text());

    const kv3test::LauncherOutcome fetched =
        kv3test::run_launcher_in(run(), {"--hidden"}, fetch, {"/usr/bin/timeout", "120"});
    ASSERT_EQ(fetched.exit_code, 0) << fetched.out << fetched.err;
    const std::string& log = fetched.out;
    EXPECT_NE(log.find("kv3: launcher: catalog at " + server_->url("/catalog/games.json") + ": answered, signed\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("kv3: launcher: catalog: revision 5, the one in use is 16: not taken\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("its keys taken"), std::string::npos) << log;
    EXPECT_EQ(log.find("revision 5 cached"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(cache() / "games.json"));
    EXPECT_FALSE(fs::exists(cache() / "games.json.sig"));
    EXPECT_EQ(kv3test::read_file(cache() / "keys.txt"), trusted_keys_text());

    // The next start still does not trust the retired key.
    const kv3test::LauncherOutcome installed = launch(install);
    ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;
    expect_refused(installed);
    EXPECT_EQ(kv3test::read_file(cache() / "keys.txt"), trusted_keys_text());
}

TEST_F(OldCatalogRun, AnOldCatalogInTheCacheGivesNoKeyAtStart)
{
    // What an earlier launcher cached: the old catalog, signed.
    const std::string catalog = old_catalog();
    const Env install = install_env();
    kv3test::write_file(cache() / "games.json", catalog);
    kv3test::write_file(cache() / "games.json.sig", signed_by_trusted(catalog));
    kv3test::write_file(cache() / "keys.txt", trusted_keys_text());

    const kv3test::LauncherOutcome outcome = launch(install);
    ASSERT_EQ(outcome.exit_code, 0) << outcome.out << outcome.err;
    EXPECT_NE(outcome.out.find("kv3: launcher: catalog: the cache's revision 5 is not newer than the built-in 16: the "
                               "built-in one\n"),
              std::string::npos)
        << outcome.out;
    expect_refused(outcome);
    EXPECT_EQ(kv3test::read_file(cache() / "keys.txt"), trusted_keys_text());
}

} // namespace
