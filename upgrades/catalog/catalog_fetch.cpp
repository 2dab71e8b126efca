/*
 * Fetches the catalog from each address catalog_addresses gives, and keeps the highest revision
 * that is signed by a trusted key and passes check_catalog_logged. fetch then writes that catalog
 * to the cache, with its art and key changes, but only when it is newer than both the cache and
 * the revision in use. take_fetched later reads the cache back and lays it over the built-in
 * catalog and the kept entries. It then publishes the games and records the text, signature and
 * revision in use. revision_in_use and the text under catalog_text_mutex are the state the two
 * calls share.
 */
#include "upgrades/catalog/catalog_store.h"

#include "net/transfers/ask.h"
#include "net/keys/trusted_keys.h"
#include "orvex/checks/signature.h"
#include "startup/settings.h"
#include "upgrades/catalog/builtin_catalog.h"
#include "upgrades/catalog/catalog_art.h"
#include "upgrades/catalog/catalog_cache.h"
#include "upgrades/catalog/catalog_checks.h"
#include "upgrades/run_games.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace sdlfe {

namespace {

// The highest signed revision that checks, with what it was cached from.
struct Held {
    // Stays false until some address yields a catalog that is signed and passes its checks; fetch
    // gives up when it is still false after every address.
    bool held = false;
    upgrades::update::Catalog catalog;
    std::string text;
    std::string signature;
    std::string address;
};

bool ask_catalog(const std::string& address, bool test_fetch, std::string& answer, std::string& error)
{
    const int seconds = static_cast<int>(own::setting(own::SettingId::catalog_seconds));
    return ask_url(address, seconds, answer, error, test_fetch, true);
}

void ask_address(const CatalogStore& store, const std::string& address, const std::vector<std::string>& keys,
                 bool test_fetch, Held& held)
{
    if (test_fetch && address.rfind("file://", 0) != 0) {
        std::printf("kv3: launcher: catalog at %s: not asked in a check run\n", address.c_str());
        return;
    }
    std::string text;
    std::string error;
    if (!ask_catalog(address, test_fetch, text, error)) {
        std::printf("kv3: launcher: catalog at %s: %s\n", address.c_str(), error.c_str());
        return;
    }
    std::string signature;
    // The signature is a separate file at the same address with ".sig" appended; a catalog without
    // one is never used.
    if (!ask_catalog(address + ".sig", test_fetch, signature, error)) {
        std::printf("kv3: launcher: catalog at %s: not used: no signature (%s)\n", address.c_str(), error.c_str());
        return;
    }
    // An empty key from signing_key means no key in `keys` verifies this text against this
    // signature.
    if (orvex::signing_key(text, signature, keys).empty()) {
        std::printf("kv3: launcher: catalog at %s: not used: its signature does not check against the launcher's "
                    "keys\n",
                    address.c_str());
        return;
    }
    std::printf("kv3: launcher: catalog at %s: answered, signed\n", address.c_str());
    upgrades::update::Catalog catalog;
    if (!check_catalog_logged(text, store.launcher_version, address, catalog)) {
        return;
    }
    // Only a strictly higher revision replaces the held one, so ties go to the earlier address:
    // revisions 5, 7, 7 keep the second address.
    if (held.held && catalog.revision <= held.catalog.revision) {
        return;
    }
    held = Held{true, std::move(catalog), std::move(text), std::move(signature), address};
}

} // namespace

// True only when a new revision was written to the cache; putting it in use is left to
// take_fetched.
bool CatalogStore::fetch(bool test_fetch) const
{
    if (write_dir.empty()) {
        return false;
    }
    const std::string cache = catalog_cache_folder(*this);
    const std::vector<std::string> keys = upgrades::update::trusted_keys();
    const std::vector<std::string> addresses = catalog_addresses(*this);
    Held held;
    for (const std::string& address : addresses) {
        ask_address(*this, address, keys, test_fetch, held);
    }
    if (!held.held) {
        return false;
    }
    std::error_code ec;
    // A failure here is ignored; the later write_signed_text then fails and fetch returns false.
    std::filesystem::create_directories(cache, ec);
    const std::string cached_text = read_cached_catalog(*this);
    upgrades::update::Catalog cached;
    std::vector<std::string> left_out;
    std::string error;
    // A cache that checks and is at least as new wins, but its art is still fetched, from the held
    // catalog's address.
    if (!cached_text.empty() &&
        upgrades::update::check_catalog(cached_text, launcher_version, cached, left_out, error) &&
        cached.revision >= held.catalog.revision) {
        std::printf("kv3: launcher: catalog: revision %d, the cache's is %d: kept\n", held.catalog.revision,
                    cached.revision);
        fetch_art(cached, held.address, cache, assets_folder, test_fetch);
        return false;
    }
    // An older catalog still carries a valid signature: cached, its key
    // changes would bring back keys that a newer one retired.
    const int in_use = std::max(upgrades::update::builtin_catalog().revision, revision_in_use.load());
    if (held.catalog.revision <= in_use) {
        std::printf("kv3: launcher: catalog: revision %d, the one in use is %d: not taken\n", held.catalog.revision,
                    in_use);
        return false;
    }
    fetch_art(held.catalog, held.address, cache, assets_folder, test_fetch);
    // The art is fetched before the text is written, so a failed write leaves the art in the cache
    // folder.
    if (!write_signed_text(cache + "/games.json", held.text, held.signature)) {
        return false;
    }
    if (!held.catalog.next_keys.empty() || !held.catalog.revoked_keys.empty()) {
        // Revoked keys go first, then next keys; the keys file is written only when either list is
        // non-empty, and fetch returns true even when that write fails.
        upgrades::update::revoke_keys(held.catalog.revoked_keys);
        upgrades::update::add_keys(held.catalog.next_keys);
        if (write_keys_file(*this)) {
            std::printf("kv3: launcher: catalog: its keys taken (%d next, %d revoked)\n",
                        static_cast<int>(held.catalog.next_keys.size()),
                        static_cast<int>(held.catalog.revoked_keys.size()));
        }
    }
    std::printf("kv3: launcher: catalog: revision %d cached\n", held.catalog.revision);
    return true;
}

bool CatalogStore::take_fetched() const
{
    if (write_dir.empty()) {
        return false;
    }
    std::string signature;
    const std::string text = read_cached_catalog(*this, nullptr, &signature);
    if (text.empty()) {
        return false;
    }
    upgrades::update::Catalog cached;
    if (!check_catalog_logged(text, launcher_version, "the cache", cached)) {
        return false;
    }
    const upgrades::update::Catalog& builtin = upgrades::update::builtin_catalog();
    // The cache must be newer than both the revision in use and the built-in one.
    if (cached.revision <= revision_in_use.load() || cached.revision <= builtin.revision) {
        return false;
    }
    std::vector<std::string> left_out;
    upgrades::update::Catalog merged = upgrades::update::merge_catalog(builtin, cached, &left_out);
    for (const std::string& item : left_out) {
        std::printf("kv3: launcher: catalog: the cache: left out: %s\n", item.c_str());
    }
    // Entries are kept from the cached text before the merge; merge_kept_entries then skips games
    // the merged catalog already holds.
    if (kept_reason) {
        keep_entries(cached, text, signature);
    }
    merge_kept_entries(*this, merged);
    if (!upgrades::update::publish_run_games(merged)) {
        std::printf("kv3: launcher: catalog: revision %d not put in use: it lacks a game the launcher knows\n",
                    cached.revision);
        // The revision is still marked in use, so the check above refuses this same cache on every
        // later call.
        revision_in_use.exchange(cached.revision);
        return false;
    }
    {
        // keep_catalog_entry reads these two under the same mutex.
        const std::lock_guard<std::mutex> lock(catalog_text_mutex);
        catalog_text_in_use = text;
        catalog_signature_in_use = signature;
    }
    revision_in_use.exchange(cached.revision);
    std::printf("kv3: launcher: catalog: revision %d in use (fetched while open, %d games)\n", cached.revision,
                static_cast<int>(upgrades::update::game_count()));
    prune_art();
    log_homes(*this);
    return true;
}

} // namespace sdlfe
