// Kept entries: the catalog text of a game that only a fetched catalog named,
// kept beside the cache while the game is installed or linked here, so that
// the game stays known when a later catalog no longer names it.
#include "upgrades/catalog/catalog_cache.h"

#include "net/keys/trusted_keys.h"
#include "orvex/files/io/file_text.h"
#include "orvex/checks/signature.h"
#include "orvex/files/io/whole_file.h"
#include "upgrades/catalog/builtin_catalog.h"
#include "upgrades/catalog/catalog_checks.h"
#include "upgrades/catalog/catalog_reader.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace sdlfe {

namespace fs = std::filesystem;

namespace {

// 1 to 63 characters, each a lower-case ASCII letter, a digit, "-" or "_". With no "." or "/", key
// + ".json" stays inside the kept folder: "kv3-v" passes, "Kv3" and "a.b" fail.
bool plain_key(const std::string& key)
{
    if (key.empty() || key.size() > 63) {
        return false;
    }
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

bool has_game(const upgrades::update::Catalog& catalog, const std::string& key)
{
    return std::any_of(catalog.games.begin(), catalog.games.end(),
                       [&key](const upgrades::update::CatalogGame& game) { return game.key == key; });
}

// The file's bytes; `read` false when it does not read whole.
std::string file_text(const std::string& path, bool* read = nullptr)
{
    // A file that does not read whole gives the empty text, the same as an empty file, unless
    // `read` is asked for.
    std::string text;
    const bool ok = orvex::read_whole_file(path, &text);
    if (read != nullptr) {
        *read = ok;
    }
    return ok ? text : std::string();
}

} // namespace

// keys_text() is written through a ".part" file; `failed` names the path that could not be
// written, for the log line.
bool write_keys_file(const CatalogStore& store)
{
    const std::string folder = catalog_cache_folder(store);
    if (folder.empty()) {
        return false;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::string failed;
    if (!orvex::replace_file_text(keys_file(store), keys_text(), ".part", &failed)) {
        std::printf("kv3: launcher: catalog: keys.txt not written: %s cannot be written\n", failed.c_str());
        return false;
    }
    return true;
}

// The entry holds the whole catalog text and its signature, not the single game, because the
// signature covers only the whole text.
void write_kept_entry(const CatalogStore& store, const std::string& key, const std::string& text,
                      const std::string& signature)
{
    if (store.write_dir.empty() || !plain_key(key)) {
        return;
    }
    const std::string entry = kept_folder(store) + "/" + key + ".json";
    bool text_read = false;
    bool signature_read = false;
    const std::string old_text = file_text(entry, &text_read);
    const std::string old_signature = file_text(entry + ".sig", &signature_read);
    // Both files read whole and equal means the entry is already there; nothing is rewritten and
    // nothing is logged.
    if (text_read && signature_read && old_text == text && old_signature == signature) {
        return;
    }
    std::error_code ec;
    fs::create_directories(kept_folder(store), ec);
    if (!write_signed_text(entry, text, signature)) {
        return;
    }
    std::printf("kv3: launcher: catalog: %s's entry kept beside the cache\n", key.c_str());
}

// Built-in games are skipped, since the built-in catalog always names them. A game is kept only
// when kept_reason gives it a non-empty reason.
void CatalogStore::keep_entries(const upgrades::update::Catalog& catalog, const std::string& text,
                                const std::string& signature) const
{
    const upgrades::update::Catalog& builtin = upgrades::update::builtin_catalog();
    for (const upgrades::update::CatalogGame& game : catalog.games) {
        if (has_game(builtin, game.key)) {
            continue;
        }
        if (kept_reason && !kept_reason(game.key).empty()) {
            write_kept_entry(*this, game.key, text, signature);
        }
    }
}

// True when at least one kept game was added. Entries are sorted by path so they are added in the
// same order on every run.
bool merge_kept_entries(const CatalogStore& store, upgrades::update::Catalog& catalog)
{
    if (store.write_dir.empty()) {
        return false;
    }
    const std::string folder = kept_folder(store);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        return false;
    }
    std::vector<fs::path> entries;
    // The walk stops at the first error; the entries listed before it are still used.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".json") {
            entries.push_back(it->path());
        }
    }
    std::sort(entries.begin(), entries.end());
    bool added = false;
    for (const fs::path& path : entries) {
        const std::string key = path.stem().string();
        // A game the catalog names already is left alone, with its files, and is not read.
        if (has_game(catalog, key)) {
            continue;
        }
        const std::string reason = store.kept_reason ? store.kept_reason(key) : std::string();
        if (reason.empty()) {
            // An entry with no reason is removed along with its ".sig"; removal errors are
            // ignored.
            fs::remove(path, ec);
            fs::remove(path.string() + ".sig", ec);
            std::printf("kv3: launcher: catalog: %s forgotten: not in the catalog, and not installed or linked here\n",
                        key.c_str());
            continue;
        }
        const std::string label = "kept " + key;
        const std::string text = file_text(path.string());
        const std::string signature = file_text(path.string() + ".sig");
        // The signature is checked against the keys trusted now. An entry whose key was revoked is
        // skipped but stays on disk while the game has a reason.
        if (orvex::signing_key(text, signature, upgrades::update::trusted_keys()).empty()) {
            std::printf("kv3: launcher: catalog: %s: not used: not signed by the launcher's keys\n", label.c_str());
            continue;
        }
        upgrades::update::Catalog kept;
        if (!check_catalog_logged(text, store.launcher_version, label, kept)) {
            continue;
        }
        const auto game = std::find_if(kept.games.begin(), kept.games.end(),
                                       [&key](const upgrades::update::CatalogGame& g) { return g.key == key; });
        if (game == kept.games.end()) {
            continue;
        }
        // The game's family is copied from the kept catalog when the catalog lacks it; when
        // neither has it, the game is skipped.
        const auto known = [&game](const upgrades::update::Family& family) { return family.key == game->family; };
        if (std::none_of(catalog.families.begin(), catalog.families.end(), known)) {
            const auto family = std::find_if(kept.families.begin(), kept.families.end(), known);
            if (family == kept.families.end()) {
                continue;
            }
            catalog.families.push_back(*family);
        }
        catalog.games.push_back(*game);
        added = true;
        std::printf("kv3: launcher: catalog: %s kept: %s\n", key.c_str(), reason.c_str());
    }
    if (added) {
        // Added games and families go at the end, so the catalog is sorted by order again, only
        // when something was added.
        upgrades::update::sort_catalog(catalog);
    }
    return added;
}

// Saves the entry for `key` from the catalog text in use, taken under catalog_text_mutex. It is
// written only when that text checks and still holds the game; built-in games are never saved.
void keep_catalog_entry(const CatalogStore& store, const std::string& key)
{
    if (store.write_dir.empty() || has_game(upgrades::update::builtin_catalog(), key)) {
        return;
    }
    std::string text;
    std::string signature;
    {
        const std::lock_guard<std::mutex> lock(catalog_text_mutex);
        text = catalog_text_in_use;
        signature = catalog_signature_in_use;
    }
    if (text.empty()) {
        return;
    }
    upgrades::update::Catalog catalog;
    std::vector<std::string> left_out;
    std::string error;
    // The check runs with "unknown" as the launcher version, not the store's launcher_version.
    if (upgrades::update::check_catalog(text, "unknown", catalog, left_out, error) && has_game(catalog, key)) {
        write_kept_entry(store, key, text, signature);
    }
}

} // namespace sdlfe
