/*
 * Holds the process-wide sources record and the run's key additions and revocations, all behind
 * sources_lock. current_sources loads the built-in copy on first use unless set_sources came
 * first. trusted_keys merges the sources' keys with the added ones, minus revoked ones.
 * unsigned_sums_allowed matches an address against the unsigned_sums prefixes only after refusing
 * any address that could lead elsewhere than its text says.
 */
#include "net/keys/trusted_keys.h"

#include "net/keys/key_and_address.h"

#include <algorithm>
#include <memory>
#include <string_view>

namespace upgrades::update {

std::mutex sources_lock;

namespace {

constexpr std::size_t most_added_keys = 8;

// Guarded by sources_lock.
std::unique_ptr<const Sources> current_record;
std::vector<std::string> added_keys;
std::vector<std::string> revoked_keys;

bool holds(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

bool holds_encoded_separator(std::string_view address)
{
    for (std::size_t at = address.find('%'); at != std::string_view::npos; at = address.find('%', at + 1)) {
        // Looks at the two characters after each '%': %2e, %2f and %5c in either case are a
        // percent-encoded dot, slash or backslash; a '%' with fewer than two characters after it
        // is skipped.
        const std::string_view code = address.substr(at + 1, 2);
        if (code.size() == 2 && ((code[0] == '2' && (code[1] == 'e' || code[1] == 'E' || code[1] == 'f' ||
                                                     code[1] == 'F')) ||
                                 (code[0] == '5' && (code[1] == 'c' || code[1] == 'C')))) {
            return true;
        }
    }
    return false;
}

// Whether curl or the server may read the address as another path than its
// bytes say, so that a prefix of the text proves nothing about where it
// leads.
bool reads_otherwise(std::string_view address)
{
    if (address.find('\\') != std::string_view::npos || holds_encoded_separator(address)) {
        return true;
    }
    const std::size_t scheme_end = address.find("://");
    const std::size_t host_start = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
    const std::size_t path_start = address.find('/', host_start);
    // An '@' before the path marks a user part, after which the real host differs from what a text
    // prefix shows.
    if (address.substr(host_start, path_start - host_start).find('@') != std::string_view::npos) {
        return true;
    }
    if (path_start == std::string_view::npos) {
        return false;
    }
    const std::string_view path = address.substr(path_start, address.find_first_of("?#", path_start) - path_start);
    for (std::size_t start = 1; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view element = path.substr(start, end - start);
        if (element == "." || element == "..") {
            return true;
        }
        start = end + 1;
    }
    return false;
}

bool starts_with_whole_elements(std::string_view address, std::string_view prefix)
{
    if (prefix.empty() || !address.starts_with(prefix)) {
        return false;
    }
    if (address.size() == prefix.size() || prefix.back() == '/') {
        return true;
    }
    const char next = address[prefix.size()];
    return next == '/' || next == '?' || next == '#';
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
        // An empty path makes load_sources return the built-in copy; its log line is not used.
        current_record = std::make_unique<const Sources>(load_sources("", false, &dropped));
    }
    return *current_record;
}

std::vector<std::string> trusted_keys()
{
    // Copied before locking, because current_sources takes sources_lock itself and a std::mutex
    // may not be locked twice by the same thread.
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
    if (reads_otherwise(address)) {
        return false;
    }
    for (const std::string& prefix : current_sources().unsigned_sums) {
        if (starts_with_whole_elements(address, prefix)) {
            return true;
        }
    }
    return false;
}

void add_keys(const std::vector<std::string>& keys)
{
    std::lock_guard<std::mutex> hold(sources_lock);
    for (std::string key : keys) {
        // Bad, repeated or revoked keys are skipped, as is every key once eight have been added;
        // keys are compared after is_key lower-cases them.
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
        // Revoking removes the key from the added list as well, and it stays out of trusted_keys
        // even when the sources list it.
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
