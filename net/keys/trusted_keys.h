#ifndef NET_KEYS_TRUSTED_KEYS_H
#define NET_KEYS_TRUSTED_KEYS_H

#include "net/keys/sources.h"

#include <mutex>
#include <string>
#include <vector>

// The process's one current sources record and the key changes that signed
// catalogs made: keys added (at most 8) and keys revoked (no limit, and a
// revoked key is never added again). All of it is guarded by sources_lock;
// every function below takes it for its own duration only.
namespace upgrades::update {

extern std::mutex sources_lock;

// Makes a copy of `sources` the current record. The record it replaces is
// destroyed, so references from current_sources() end here: call it at
// start-up, before any thread asks for sources.
void set_sources(const Sources& sources);

// The current record, the built-in copy when none was set. Never changed in
// place; valid until the next set_sources().
const Sources& current_sources();

// The keys signatures are checked against: the current record's keys in file
// order, then the added keys in the order they came, each once, none revoked.
std::vector<std::string> trusted_keys();

// True when `address` begins, byte for byte, with one of the current record's
// unsigned-sums prefixes, ending where a path element ends. Never for an
// address that a client or server could read as another path than its bytes
// say: one with "." or ".." path elements, a percent-encoded dot, slash or
// backslash, a backslash, or a user part before the host.
bool unsigned_sums_allowed(const std::string& address);

// Adds keys to the added list; texts that are not keys, keys already held or
// revoked, and keys beyond the 8th are skipped.
void add_keys(const std::vector<std::string>& keys);

// Revokes keys: out of the added list, into the revoked list. Texts that are
// not keys are skipped.
void revoke_keys(const std::vector<std::string>& keys);

std::vector<std::string> copy_added_keys();
std::vector<std::string> copy_revoked_keys();

// Empties both key lists.
void clear_key_changes();

} // namespace upgrades::update

#endif
