#ifndef TESTS_UPGRADES_CATALOG_CATALOG_CACHE_FIXTURE_H
#define TESTS_UPGRADES_CATALOG_CATALOG_CACHE_FIXTURE_H

// A write folder, an assets folder and a served folder in a private temporary
// folder, two signing keys made for the test, and catalogs made from the
// built-in one with another revision.

#include "net/closing.h"
#include "net/keys/trusted_keys.h"
#include "upgrades/catalog/builtin_catalog.h"
#include "upgrades/catalog/catalog_cache.h"
#include "upgrades/catalog/catalog_store.h"

#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_key.h"
#include "tests/upgrades/catalog/catalog_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cattest {

namespace fs = std::filesystem;

// The built-in catalog with `revision`, the top-level members `members`
// (raw text, each followed by a comma) and the games `games` (raw text,
// each followed by a comma) put before its own.
inline std::string catalog_text(int revision, const std::string& members = "", const std::string& games = "")
{
    std::string text = upgrades::update::builtin_catalog_text();
    const std::string revision_member = "\"revision\": 16,";
    text.replace(text.find(revision_member), revision_member.size(),
                 "\"revision\": " + std::to_string(revision) + ", " + members);
    const std::string games_member = "\"games\": [";
    text.insert(text.find(games_member) + games_member.size(), games);
    return text;
}

// A game the built-in catalog lacks, in one of its families.
inline std::string extra_game(const std::string& key, const Members& changes = {})
{
    return game(key, changed({{"family", quoted("vendral")}, {"order", "9"}}, changes)) + ",";
}

inline std::string key_list(const char* name, const std::vector<std::string>& keys)
{
    std::string text = std::string("\"") + name + "\": [";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        text += (i == 0 ? "\"" : ", \"") + keys[i] + "\"";
    }
    return text + "],";
}

// The first 8 bytes of every PNG file, then a little more.
inline std::string png_bytes(const std::string& more)
{
    return std::string("\x89PNG\r\n\x1a\n", 8) + more;
}

class CatalogCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp.path().empty());
        fs::create_directories(temp.path() / "tmp");
        fs::create_directories(assets());
        fs::create_directories(served());
        tmpdir.emplace("TMPDIR", (temp.path() / "tmp").string());
        store.write_dir = (temp.path() / "write").string();
        store.launcher_version = "v2.4.1";
        store.assets_folder = assets().string();
        trust({});
        sdlfe::set_closing(false);
    }

    void TearDown() override { sdlfe::set_closing(false); }

    fs::path assets() const { return temp.path() / "assets"; }
    fs::path served() const { return temp.path() / "www"; }
    fs::path cache() const { return fs::path(sdlfe::catalog_cache_folder(store)); }

    std::string file_address(const std::string& name) const { return "file://" + (served() / name).string(); }

    // The current sources: these catalog addresses, key A trusted; no key
    // added or revoked.
    void trust(const std::vector<std::string>& addresses)
    {
        upgrades::update::Sources sources;
        sources.catalog = addresses;
        sources.keys = {a.public_hex()};
        upgrades::update::set_sources(sources);
        upgrades::update::clear_key_changes();
    }

    // Puts `text` at `name` in the served folder, with its signature by
    // `signer` beside it unless there is none.
    void serve(const std::string& name, const std::string& text, const kv3test::TestKey* signer)
    {
        kv3test::write_file(served() / name, text);
        if (signer != nullptr) {
            kv3test::write_file(served() / (name + ".sig"), signer->sign(text) + "\n");
        }
    }

    // Puts `text` in the cache as games.json, signed by `signer`.
    void cache_catalog(const std::string& text, const kv3test::TestKey& signer)
    {
        fs::create_directories(cache());
        kv3test::write_file(cache() / "games.json", text);
        kv3test::write_file(cache() / "games.json.sig", signer.sign(text) + "\n");
    }

    // Runs `body` and returns what it printed.
    template <typename Body>
    static std::string logged(Body body)
    {
        std::fflush(stdout);
        ::testing::internal::CaptureStdout();
        body();
        std::fflush(stdout);
        return ::testing::internal::GetCapturedStdout();
    }

    kv3test::TempFolder temp;
    std::optional<kv3test::EnvVar> tmpdir;
    kv3test::EnvVar no_catalog_url{"KV3_CATALOG_URL", std::nullopt};
    kv3test::EnvVar no_sources_file{"KV3_SOURCES_FILE", std::nullopt};
    kv3test::EnvVar no_live_check{"KV3_LIVE_CHECK", std::nullopt};
    kv3test::EnvVar no_catalog_start{"KV3_CATALOG_START", std::nullopt};
    kv3test::TestKey a;
    kv3test::TestKey b;
    sdlfe::CatalogStore store;
};

} // namespace cattest

#endif
