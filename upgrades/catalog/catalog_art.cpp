/*
 * Keeps the pictures a catalog names for each game (badge, heading badge, card) in the cache
 * folder. art_of lists each game's three {name, sha256} pairs. fetch_art downloads the ones that
 * neither the assets folder nor the cache already holds, and keeps a file only when it is a PNG
 * whose SHA-256 matches. prune_art deletes cached pictures that this run's catalog gives no
 * matching hash for.
 */
#include "upgrades/catalog/catalog_art.h"

#include "net/transfers/ask.h"
#include "orvex/files/io/file_text.h"
#include "orvex/checks/sha256.h"
#include "startup/settings.h"
#include "upgrades/catalog/catalog_cache.h"
#include "upgrades/run_games.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace sdlfe {

namespace fs = std::filesystem;

namespace {

// A file of any type stands under that name.
bool present(const std::string& path)
{
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link still counts as present; any error
    // counts as absent.
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

bool is_png(const std::string& answer)
{
    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    // The answer must be longer than the 8 signature bytes, so an answer that is only the
    // signature is refused.
    return answer.size() > sizeof signature && std::memcmp(answer.data(), signature, sizeof signature) == 0;
}

} // namespace

ArtList art_of(const upgrades::update::CatalogGame& game)
{
    return {{{game.badge, game.badge_sha256},
             {game.heading_badge, game.heading_badge_sha256},
             {game.card, game.card_sha256}}};
}

void fetch_art(const upgrades::update::Catalog& catalog, const std::string& address, const std::string& cache_folder,
               const std::string& assets_folder, bool test_fetch)
{
    const std::size_t slash = address.rfind('/');
    if (slash == std::string::npos) {
        return;
    }
    // The art folder sits beside the catalog file: an address ending in "cat/games.json" gives
    // "cat/art/".
    const std::string art_address = address.substr(0, slash + 1) + "art/";
    for (const upgrades::update::CatalogGame& game : catalog.games) {
        for (const auto& [name, sha256] : art_of(game)) {
            if (name.empty() || present(assets_folder + "/" + name)) {
                continue;
            }
            if (sha256.empty()) {
                std::printf("kv3: launcher: catalog: art %s not fetched: the catalog gives no sha256 for it\n",
                            name.c_str());
                continue;
            }
            const std::string target = cache_folder + "/" + name;
            // A cached file that already has the catalog's hash is not fetched again.
            if (present(target) && orvex::sha256_file(target) == sha256) {
                continue;
            }
            std::string answer;
            std::string error;
            const int seconds = static_cast<int>(own::setting(own::SettingId::art_seconds));
            const bool asked = ask_url(art_address + name, seconds, answer, error, test_fetch, false);
            if (!asked || !is_png(answer)) {
                std::printf("kv3: launcher: catalog: art %s not fetched: %s\n", name.c_str(),
                            !asked && !error.empty() ? error.c_str() : "not a PNG");
                continue;
            }
            if (orvex::sha256_hex(answer.data(), answer.size()) != sha256) {
                std::printf("kv3: launcher: catalog: art %s not kept: not the catalog's sha256\n", name.c_str());
                continue;
            }
            orvex::replace_file_text(target, answer);
        }
    }
}

void CatalogStore::prune_art() const
{
    // Works on this run's catalog, not a newly fetched one, and does nothing when there is no
    // cache folder.
    const std::string cache = catalog_cache_folder(*this);
    if (cache.empty()) {
        return;
    }
    for (const upgrades::update::CatalogGame& game : upgrades::update::this_run_catalog().games) {
        for (const auto& [name, sha256] : art_of(game)) {
            if (name.empty() || present(assets_folder + "/" + name)) {
                continue;
            }
            const std::string cached = cache + "/" + name;
            if (!present(cached)) {
                continue;
            }
            // A file is kept only when the catalog gives a sha256 and the file matches it. Either
            // failure removes the file and logs which one it was.
            if (!sha256.empty() && orvex::sha256_file(cached) == sha256) {
                continue;
            }
            std::error_code ec;
            fs::remove(cached, ec);
            std::printf("kv3: launcher: catalog: art %s in the cache: %s: removed\n", name.c_str(),
                        sha256.empty() ? "no sha256 for it" : "not its sha256");
        }
    }
}

} // namespace sdlfe
