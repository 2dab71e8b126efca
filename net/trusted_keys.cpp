/*
 * Keeps the process-wide sources record and the keys added or revoked at run time, all behind
 * sources_lock. The record is loaded on first use unless set_sources put one in place.
 * trusted_keys merges the record's keys with the added ones, in that order, without duplicates and
 * without any revoked key. Revocation wins over addition whatever the order of calls: add_keys
 * skips revoked keys, and revoke_keys takes a key out of the added list.
 */
#include "net/trusted_keys.h"

#include "net/key_and_address.h"

#include <algorithm>
#include <memory>

namespace upgrades::update {

std::mutex sources_lock;

namespace {

// Run-time additions stop at eight accepted keys; later valid keys are skipped without notice.
constexpr std::size_t most_added_keys = 8;

// Guarded by sources_lock.
std::unique_ptr<const Sources> current_record;
std::vector<std::string> added_keys;
std::vector<std::string> revoked_keys;

bool holds(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

} // namespace

void set_sources(const Sources& sources)
{
    auto copy = std::make_unique<const Sources>(sources);
    std::lock_guard<std::mutex> hold(sources_lock);
    current_record = std::move(copy);
}

const Sources& current_sources()
{
    std::lock_guard<std::mutex> hold(sources_lock);
    if (!current_record) {
        std::string dropped;
        // Loaded only when nothing was set before; what load_sources reports through `dropped` is
        // not used here.
        current_record = std::make_unique<const Sources>(load_sources("", false, &dropped));
    }
    return *current_record;
}

std::vector<std::string> trusted_keys()
{
    // Copied before taking the lock: current_sources takes sources_lock itself, and a std::mutex
    // cannot be locked twice by one thread.
    const std::vector<std::string> from_sources = current_sources().keys;
    std::lock_guard<std::mutex> hold(sources_lock);
    std::vector<std::string> trusted;
    const std::vector<std::string>* in_order[] = {&from_sources, &added_keys};
    for (const std::vector<std::string>* list : in_order) {
        for (const std::string& key : *list) {
            if (!holds(trusted, key) && !holds(revoked_keys, key)) {
                trusted.push_back(key);
            }
        }
    }
    return trusted;
}

bool unsigned_sums_allowed(const std::string& address)
{
    for (const std::string& prefix : current_sources().unsigned_sums) {
        // A plain prefix test, so an empty entry in unsigned_sums would match every address.
        if (address.compare(0, prefix.size(), prefix) == 0) {
            return true;
        }
    }
    return false;
}

void add_keys(const std::vector<std::string>& keys)
{
    std::lock_guard<std::mutex> hold(sources_lock);
    for (std::string key : keys) {
        // Invalid keys, keys already added, revoked keys and any past the cap are skipped; the cap
        // counts only accepted keys.
        if (!is_key(&key) || added_keys.size() >= most_added_keys || holds(added_keys, key) ||
            holds(revoked_keys, key)) {
            continue;
        }
        added_keys.push_back(std::move(key));
    }
}

void revoke_keys(const std::vector<std::string>& keys)
{
    std::lock_guard<std::mutex> hold(sources_lock);
    for (std::string key : keys) {
        if (!is_key(&key)) {
            continue;
        }
        added_keys.erase(std::remove(added_keys.begin(), added_keys.end(), key), added_keys.end());
        if (!holds(revoked_keys, key)) {
            revoked_keys.push_back(std::move(key));
        }
    }
}

std::vector<std::string> copy_added_keys()
{
    std::lock_guard<std::mutex> hold(sources_lock);
    return added_keys;
}

std::vector<std::string> copy_revoked_keys()
{
    std::lock_guard<std::mutex> hold(sources_lock);
    return revoked_keys;
}

void clear_key_changes()
{
    std::lock_guard<std::mutex> hold(sources_lock);
    added_keys.clear();
    revoked_keys.clear();
}

} // namespace upgrades::update
