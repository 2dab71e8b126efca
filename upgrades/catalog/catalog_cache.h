// The catalog cache in the write folder and the process's record of the
// catalog in use, shared by the start-up load and the fetch.
#ifndef UPGRADES_CATALOG_CATALOG_CACHE_H
#define UPGRADES_CATALOG_CATALOG_CACHE_H

#include "net/homes/catalog_records.h"
#include "net/keys/sources.h"
#include "upgrades/catalog/catalog_store.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace sdlfe {

// The fetched catalog in use and its signature text; both empty while the
// built-in one is in use. Guarded by catalog_text_mutex, held only for a copy.
extern std::string catalog_text_in_use;
extern std::string catalog_signature_in_use;
extern std::mutex catalog_text_mutex;
// The revision in use, or of a fetched one that was refused; 0 at first.
extern std::atomic<int> revision_in_use;
int catalog_revision_in_use();

// The "catalog" folder of the portable user-data folder in portable use, else
// of the write folder; empty with neither.
std::string catalog_cache_folder(const CatalogStore& store);
std::string kept_folder(const CatalogStore& store);
std::string keys_file(const CatalogStore& store);

// The cached games.json when games.json.sig holds a signature of it by a
// trusted key (its signature text then in `signature`, when given). Empty
// when there is none; when there is one that no trusted key signed, empty
// with `not_signed` set.
std::string read_cached_catalog(const CatalogStore& store, bool* not_signed = nullptr,
                                std::string* signature = nullptr);

// Writes a signed text at `path` and its signature at `path` + ".sig" so
// that a crash leaves the old pair or the new one: both are written whole
// as ".part" files first, then the signature is put in place and the text
// last. False when either could not be written or put in place.
bool write_signed_text(const std::string& path, const std::string& text, const std::string& signature);

// Finishes a write_signed_text that stopped between its two renames: when
// the signature no longer checks with the text but does with the whole new
// text in `path` + ".part", that text is put in place. Any other ".part"
// file of the pair is a leftover and is removed. Only while no other thread
// writes the pair (at start). True when a text was put in place.
bool finish_signed_text(const std::string& path);

// Checks a catalog text and logs what was left out of it under `label`, or
// why it is not used.
bool check_catalog_logged(const std::string& text, const std::string& launcher_version, const std::string& label,
                          upgrades::update::Catalog& catalog);

// The catalog addresses to ask: KV3_CATALOG_URL (one, or two around its
// first "|"), else the signed cache's catalog_sources, then sources.json's.
std::vector<std::string> catalog_addresses(const CatalogStore& store);
std::vector<std::string> merge_catalog_addresses(const std::vector<std::string>& cached,
                                                 const upgrades::update::Sources& sources);

// Whether a catalog fetch is made in this run; `test_fetch` says whether it
// asks only file:// addresses.
bool catalog_fetch_wanted(bool check_run, bool* test_fetch);

// The keys.txt text of the current added and revoked key sets.
std::string keys_text();
// Writes keys.txt from the current key sets; a failure is logged.
bool write_keys_file(const CatalogStore& store);

// Stores a whole catalog text and its signature as the kept entry of `key`
// (a plain key of 1 to 63 of a-z, 0-9, "-", "_"; others are not stored).
// An equal entry is left untouched.
void write_kept_entry(const CatalogStore& store, const std::string& key, const std::string& text,
                      const std::string& signature);
// Adds to `catalog` the kept games that are still installed or linked here
// and whose entry is signed by a trusted key; forgets the others. True when
// a game was added.
bool merge_kept_entries(const CatalogStore& store, upgrades::update::Catalog& catalog);
// Keeps the entry of a game that just got a copy here, from the catalog in
// use, when the built-in catalog lacks it.
void keep_catalog_entry(const CatalogStore& store, const std::string& key);

// Logs this run's homes, the catalog addresses and the games naming
// downloads of original files.
void log_homes(const CatalogStore& store);

} // namespace sdlfe

#endif
