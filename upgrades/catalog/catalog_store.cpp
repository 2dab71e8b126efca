/*
 * Chooses, once at start, the games catalog the launcher runs with. load_at_start loads the
 * sources and the key sets from sources.json and keys.txt, and finishes a signed cache write that
 * was cut short. In a check run it may start a fetch. It then weighs the signed cached catalog
 * against the built-in one by revision: a newer cache has its key changes applied and is merged
 * over the built-in one. Kept entries are merged in next, the result is published as the run's
 * games table, stale art is pruned, and the homes and addresses are logged.
 */
#include "upgrades/catalog/catalog_store.h"

#include "net/transfers/curl_program.h"
#include "net/keys/sources.h"
#include "net/keys/trusted_keys.h"
#include "orvex/files/io/whole_file.h"
#include "upgrades/catalog/builtin_catalog.h"
#include "upgrades/catalog/catalog_cache.h"
#include "upgrades/catalog/catalog_checks.h"
#include "upgrades/run_games.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace sdlfe {

namespace {

void load_sources(const CatalogStore& store, bool check_run)
{
    // The KV3_SOURCES_FILE override is honoured only in a check run; otherwise sources.json is
    // read from the assets folder.
    const char* given = check_run ? std::getenv("KV3_SOURCES_FILE") : nullptr;
    const std::string path = given != nullptr ? std::string(given) : store.assets_folder + "/sources.json";
    std::string description;
    upgrades::update::set_sources(upgrades::update::load_sources(path, given != nullptr, &description));
    std::printf("kv3: launcher: %s\n", description.c_str());
    // With no key listed, the log warns that no fetched catalog is taken.
    if (upgrades::update::current_sources().keys.empty()) {
        std::printf("kv3: launcher: catalog: sources.json lists no key: no fetched catalog is taken\n");
    }
}

// Trailing spaces, tabs and carriage returns go, so a keys.txt with CRLF line ends still yields
// the bare key; leading blanks stay.
void trim_line_end(std::string& line)
{
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
        line.pop_back();
    }
}

void read_keys_file(const CatalogStore& store)
{
    std::string text;
    if (!orvex::read_whole_file(keys_file(store), &text)) {
        return;
    }
    std::vector<std::string> added;
    std::vector<std::string> revoked;
    std::size_t start = 0;
    // Splits keys.txt into lines. A line starting with "revoked " names a revoked key (the
    // 8-character prefix is cut), and any other non-empty line names an added key; for example,
    // "revoked abc\r" gives revoked key "abc".
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        // After a last line with no newline, start becomes text.size() + 1, which ends the loop.
        start = end + 1;
        trim_line_end(line);
        if (line.rfind("revoked ", 0) == 0) {
            revoked.push_back(line.substr(8));
        } else if (!line.empty()) {
            added.push_back(line);
        }
    }
    // Revocations go in before additions, the same order apply_cached_keys uses.
    upgrades::update::revoke_keys(revoked);
    upgrades::update::add_keys(added);
}

void start_fetch_in_check_run(const CatalogStore& store)
{
    const char* start = std::getenv("KV3_CATALOG_START");
    const std::string when = start != nullptr ? start : "";
    if (when == "late" || when == "none") {
        std::printf("kv3: launcher: catalog: the start's fetch %s (KV3_CATALOG_START)\n",
                    when[0] == 'l' ? "left to the launcher's own" : "not made");
    } else if (live_check()) {
        std::printf("kv3: launcher: catalog: a live check: the real addresses asked\n");
        store.fetch(false);
    } else if (std::getenv("KV3_CATALOG_URL") != nullptr || std::getenv("KV3_SOURCES_FILE") != nullptr) {
        store.fetch(true);
    } else {
        std::printf("kv3: launcher: catalog: not asked in a check run\n");
    }
}

// A signed cached catalog newer than the built-in one has its key changes
// applied again at each start, so that a revocation whose keys.txt could not
// be written is not lost; keys.txt is brought up to the sets when they differ
// from it. An older one's are never applied: they may bring back a key that
// a newer catalog retired.
void apply_cached_keys(const CatalogStore& store, const upgrades::update::Catalog& cached)
{
    // A catalog that changes no keys leaves keys.txt untouched.
    if (cached.next_keys.empty() && cached.revoked_keys.empty()) {
        return;
    }
    upgrades::update::revoke_keys(cached.revoked_keys);
    upgrades::update::add_keys(cached.next_keys);
    std::string written;
    // keys.txt is rewritten when it cannot be read or its text differs from keys_text() for the
    // current sets.
    if (!orvex::read_whole_file(keys_file(store), &written) || written != keys_text()) {
        write_keys_file(store);
    }
}

} // namespace

// Logs the run's home keys joined by ", " ("(none)" when there are none), the addresses asked, and
// each game that names an original or compact download.
void log_homes(const CatalogStore& store)
{
    std::string homes;
    for (const upgrades::update::Home& home : upgrades::update::this_run_homes()) {
        homes += (homes.empty() ? "" : ", ") + home.key;
    }
    std::printf("kv3: launcher: catalog: homes: %s\n", homes.empty() ? "(none)" : homes.c_str());
    std::string addresses;
    for (const std::string& address : catalog_addresses(store)) {
        addresses += (addresses.empty() ? "" : ", ") + address;
    }
    std::printf("kv3: launcher: catalog: asked at %s\n", addresses.c_str());
    for (const upgrades::update::CatalogGame& game : upgrades::update::this_run_catalog().games) {
        if (!game.original.empty()) {
            std::printf("kv3: launcher: catalog: %s names an original download\n", game.key.c_str());
        }
        if (!game.compact.empty()) {
            std::printf("kv3: launcher: catalog: %s names a compact download\n", game.key.c_str());
        }
    }
}

void CatalogStore::load_at_start(bool check_run)
{
    load_sources(*this, check_run);
    // With an empty write_dir, neither keys.txt nor the cache is read.
    if (!write_dir.empty()) {
        read_keys_file(*this);
        const std::string cache = catalog_cache_folder(*this);
        if (!cache.empty() && finish_signed_text(cache + "/games.json")) {
            std::printf("kv3: launcher: catalog: the cache's write that was cut short finished\n");
        }
    }
    if (check_run) {
        start_fetch_in_check_run(*this);
    }
    const upgrades::update::Catalog& builtin = upgrades::update::builtin_catalog();
    // working starts as a copy of the built-in catalog and is what gets published.
    upgrades::update::Catalog working = builtin;
    int chosen = builtin.revision;
    bool cache_used = false;
    std::string text;
    std::string signature;
    if (!write_dir.empty()) {
        bool not_signed = false;
        text = read_cached_catalog(*this, &not_signed, &signature);
        if (not_signed) {
            std::printf("kv3: launcher: catalog: the cache is not signed: not used\n");
        }
    }
    upgrades::update::Catalog cached;
    // The cache is refused when no text was read (absent or unsigned) or when check_catalog_logged
    // rejects it against launcher_version.
    if (text.empty() || !check_catalog_logged(text, launcher_version, "the cache", cached)) {
        std::printf("kv3: launcher: catalog: the built-in one (revision %d)\n", builtin.revision);
    } else {
        // Only a strictly newer revision wins: a cached 12 against a built-in 12 keeps the
        // built-in one, and its key changes are not applied.
        if (cached.revision > builtin.revision) {
            apply_cached_keys(*this, cached);
            std::vector<std::string> left_out;
            working = upgrades::update::merge_catalog(builtin, cached, &left_out);
            for (const std::string& item : left_out) {
                std::printf("kv3: launcher: catalog: the cache: left out: %s\n", item.c_str());
            }
            // kept_reason may be unset; the cached text is stored as kept entries only when it is
            // set.
            if (kept_reason) {
                keep_entries(cached, text, signature);
            }
            chosen = cached.revision;
            cache_used = true;
        } else {
            std::printf("kv3: launcher: catalog: the cache's revision %d is not newer than the built-in %d: the "
                        "built-in one\n",
                        cached.revision, builtin.revision);
        }
    }
    revision_in_use.exchange(chosen);
    const bool kept_added = merge_kept_entries(*this, working);
    // With neither the cache nor kept entries, nothing is published and the built-in tables stay.
    if (cache_used || kept_added) {
        // A false result means the games were looked up already, so working is not put in use and
        // the text in use stays unset.
        if (upgrades::update::set_run_games(working)) {
            if (cache_used) {
                {
                    // The catalog text and signature in use are set, under catalog_text_mutex,
                    // only when the cache's catalog was actually published.
                    const std::lock_guard<std::mutex> lock(catalog_text_mutex);
                    catalog_text_in_use = text;
                    catalog_signature_in_use = signature;
                }
                std::printf("kv3: launcher: catalog: revision %d, fetched (%d games)\n", chosen,
                            static_cast<int>(upgrades::update::game_count()));
            } else {
                std::printf("kv3: launcher: catalog: the built-in one and the kept entries (%d games)\n",
                            static_cast<int>(upgrades::update::game_count()));
            }
        } else {
            std::printf("kv3: launcher: catalog: the built-in one (the games were looked up already)\n");
        }
    }
    // Art is pruned after publishing, so it is checked against the catalog now in use.
    if (!write_dir.empty()) {
        prune_art();
    }
    log_homes(*this);
}

} // namespace sdlfe
