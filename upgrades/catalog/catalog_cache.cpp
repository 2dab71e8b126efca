/*
 * Manages the on-disk catalog cache and the process-wide record of the catalog in use. The cache
 * folder comes from the portable state or the write folder. read_cached_catalog returns games.json
 * only when games.json.sig verifies it with a trusted key. write_signed_text and
 * finish_signed_text keep the text and its signature a matching pair across crashes. The rest
 * picks which catalog addresses to ask and whether to fetch, checks catalog texts with logging,
 * and renders the key sets for keys.txt.
 */
#include "upgrades/catalog/catalog_cache.h"

#include "net/transfers/curl_program.h"
#include "net/keys/trusted_keys.h"
#include "orvex/data/portable.h"
#include "orvex/checks/signature.h"
#include "orvex/files/io/file_text.h"
#include "orvex/files/io/whole_file.h"
#include "upgrades/catalog/catalog_checks.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace sdlfe {

std::string catalog_text_in_use;
std::string catalog_signature_in_use;
std::mutex catalog_text_mutex;
std::atomic<int> revision_in_use{0};

// Reads the atomic directly, so callers need not take catalog_text_mutex.
int catalog_revision_in_use() { return revision_in_use.load(); }

std::string catalog_cache_folder(const CatalogStore& store)
{
    const orvex::PortableState& portable = orvex::portable_state();
    // Portable use wins even over a set write folder. An empty write folder then gives "", and
    // callers skip the cache.
    if (portable.on && !portable.folder.empty()) {
        return portable.folder + "/catalog";
    }
    return store.write_dir.empty() ? std::string() : store.write_dir + "/catalog";
}

std::string kept_folder(const CatalogStore& store) { return catalog_cache_folder(store) + "/kept"; }

std::string keys_file(const CatalogStore& store) { return catalog_cache_folder(store) + "/keys.txt"; }

namespace {

std::string whole_file(const std::string& path)
{
    std::string text;
    if (!orvex::read_whole_file(path, &text)) {
        text.clear();
    }
    return text;
}

} // namespace

std::string read_cached_catalog(const CatalogStore& store, bool* not_signed, std::string* signature)
{
    const std::string folder = catalog_cache_folder(store);
    if (folder.empty()) {
        return {};
    }
    std::string text = whole_file(folder + "/games.json");
    // A missing or empty games.json returns "" without touching not_signed, which is set only for
    // a text that is present but not verified.
    if (text.empty()) {
        return text;
    }
    std::string sig = whole_file(folder + "/games.json.sig");
    if (orvex::signing_key(text, sig, upgrades::update::trusted_keys()).empty()) {
        if (not_signed != nullptr) {
            *not_signed = true;
        }
        return {};
    }
    if (signature != nullptr) {
        *signature = std::move(sig);
    }
    return text;
}

bool write_signed_text(const std::string& path, const std::string& text, const std::string& signature)
{
    const std::string sig = path + ".sig";
    // Both .part files are written before either rename, and the signature is renamed first. A
    // crash after that rename leaves the new signature beside the old text, which
    // finish_signed_text repairs. The && chain stops at the first failure.
    if (orvex::write_part_text(sig, signature) && orvex::write_part_text(path, text) && orvex::put_part_text(sig) &&
        orvex::put_part_text(path)) {
        return true;
    }
    ::unlink((sig + ".part").c_str());
    ::unlink((path + ".part").c_str());
    return false;
}

bool finish_signed_text(const std::string& path)
{
    const std::string part = path + ".part";
    bool finished = false;
    std::error_code ec;
    std::string text;
    std::string sig;
    std::string old;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(part, ec)) &&
        orvex::read_whole_file(part, &text) && orvex::read_whole_file(path + ".sig", &sig)) {
        const std::vector<std::string> keys = upgrades::update::trusted_keys();
        // Acts only when the signature in place no longer matches the old text (or there is no old
        // text). That means the signature rename happened and the text rename did not. The .part
        // text must then verify with that signature before it is renamed.
        if (!orvex::read_whole_file(path, &old) || orvex::signing_key(old, sig, keys).empty()) {
            finished = !orvex::signing_key(text, sig, keys).empty() && orvex::put_part_text(path);
        }
    }
    ::unlink(part.c_str());
    ::unlink((path + ".sig.part").c_str());
    return finished;
}

bool check_catalog_logged(const std::string& text, const std::string& launcher_version, const std::string& label,
                          upgrades::update::Catalog& catalog)
{
    std::vector<std::string> left_out;
    std::string error;
    if (!upgrades::update::check_catalog(text, launcher_version, catalog, left_out, error)) {
        std::printf("kv3: launcher: catalog: %s: not used: %s\n", label.c_str(), error.c_str());
        return false;
    }
    for (const std::string& item : left_out) {
        std::printf("kv3: launcher: catalog: %s: left out: %s\n", label.c_str(), item.c_str());
    }
    return true;
}

std::vector<std::string> merge_catalog_addresses(const std::vector<std::string>& cached,
                                                 const upgrades::update::Sources& sources)
{
    std::vector<std::string> addresses;
    // Keeps first-seen order and drops exact duplicates, so cached addresses come before
    // sources.json's.
    auto add = [&addresses](const std::string& address) {
        for (const std::string& held : addresses) {
            if (held == address) {
                return;
            }
        }
        addresses.push_back(address);
    };
    for (const std::string& address : cached) {
        add(address);
    }
    for (const std::string& address : sources.catalog) {
        add(address);
    }
    return addresses;
}

std::vector<std::string> catalog_addresses(const CatalogStore& store)
{
    if (const char* given = std::getenv("KV3_CATALOG_URL")) {
        const std::string text = given;
        const std::size_t bar = text.find('|');
        if (bar == std::string::npos) {
            return {text};
        }
        // Only the first bar splits: "a|b|c" gives {"a", "b|c"}.
        return {text.substr(0, bar), text.substr(bar + 1)};
    }
    std::vector<std::string> cached;
    if (!store.write_dir.empty()) {
        const std::string text = read_cached_catalog(store);
        upgrades::update::Catalog catalog;
        std::vector<std::string> left_out;
        std::string error;
        // "unknown" is passed as the launcher version. game_fault checks min_launcher only for a
        // dotted version, so no game is dropped for that here. Only catalog_sources is taken from
        // the result.
        if (!text.empty() && upgrades::update::check_catalog(text, "unknown", catalog, left_out, error)) {
            cached = catalog.catalog_sources;
        }
    }
    return merge_catalog_addresses(cached, upgrades::update::current_sources());
}

bool catalog_fetch_wanted(bool check_run, bool* test_fetch)
{
    const bool given = std::getenv("KV3_CATALOG_URL") != nullptr;
    bool test = false;
    bool wanted = true;
    // Without a check run, a fetch is always wanted, and it is a test fetch only when
    // KV3_CATALOG_URL is set. In a check run with neither override, live_check alone decides
    // whether to fetch. With an override, a check run always fetches, as a test fetch when
    // live_check is false.
    if (!check_run) {
        test = given;
    } else if (!given && std::getenv("KV3_SOURCES_FILE") == nullptr) {
        wanted = live_check();
    } else {
        test = !live_check();
    }
    if (test_fetch != nullptr) {
        *test_fetch = test;
    }
    return wanted;
}

std::string keys_text()
{
    std::string text;
    // Added keys come first, one per line, then revoked ones prefixed "revoked ", e.g. "A\nrevoked
    // B\n".
    for (const std::string& key : upgrades::update::copy_added_keys()) {
        text += key + "\n";
    }
    for (const std::string& key : upgrades::update::copy_revoked_keys()) {
        text += "revoked " + key + "\n";
    }
    return text;
}

} // namespace sdlfe
