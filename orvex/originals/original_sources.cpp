/*
 * Reads one game's entry from a JSON catalog text and turns its "original" and "compact" lists
 * into checked OriginalSource records. read_catalog_originals parses the catalog and picks the
 * last entry whose "key" member matches. It then calls read_original_sources once per list, into
 * the same output vector. Each source needs a usable url, sha256, name and size, and a compact
 * source can be dropped by its "game_min" version. catalog_report_of reads the same catalog on its
 * own and returns the "report" address of the first matching entry.
 */
#include "orvex/originals/original_sources.h"

#include "orvex/text/ascii_lower.h"
#include "orvex/checks/hex.h"
#include "orvex/text/plain_address.h"
#include "orvex/text/version_text.h"

namespace orvex {

namespace {

// At most four sources per list; a fifth makes the whole list a fault rather than being cut off.
constexpr std::size_t kMostSources = 4;
// Longest file name accepted, in bytes: 120 passes, 121 fails.
constexpr std::size_t kLongestName = 120;
// Passed on as the bound on the host name; 253 is the longest DNS name in text form.
constexpr std::size_t kLongestHost = 253;

// The "games" array of a catalog read from its start, or null.
const JsonValue* games_of(const JsonValue& top)
{
    // Only a value of kind 5 is searched for members; anything else yields null.
    if (top.kind != 5) {
        return nullptr;
    }
    const JsonValue* games = first_member(top, "games");
    return games != nullptr && games->kind == 4 ? games : nullptr;
}

// True when the entry has a "key" member of kind 3 whose text equals `key` exactly; case counts,
// so "Game" does not match "game".
bool has_key(const JsonValue& entry, const std::string& key)
{
    if (entry.kind != 5) {
        return false;
    }
    const JsonValue* found = first_member(entry, "key");
    return found != nullptr && found->kind == 3 && found->text == key;
}

// A member that, when present, is a string: true and its text in `out`.
bool optional_text(const JsonValue& object, const char* name, std::string* out)
{
    const JsonValue* found = first_member(object, name);
    // An absent member is no fault and leaves `out` as it was, so the caller's default text stays.
    if (found == nullptr) {
        return true;
    }
    if (found->kind != 3) {
        return false;
    }
    *out = found->text;
    return true;
}

// Unlike optional_text, a missing member, one of another kind or empty text all fail; `out` is
// written only on success.
bool required_text(const JsonValue& object, const char* name, std::string* out)
{
    const JsonValue* found = first_member(object, name);
    if (found == nullptr || found->kind != 3 || found->text.empty()) {
        return false;
    }
    *out = found->text;
    return true;
}

bool is_ascii_alnum(char c)
{
    // Tests byte ranges directly, so the result does not depend on the locale as std::isalnum can.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool size_of(const JsonValue* size, std::uint64_t* out)
{
    // The member must be 1 to 12 decimal digits, so the largest, 999999999999, fits in 64 bits.
    // "4096" gives 4096, while "", "12.5" or "-1" fail. "0" writes `out` but returns false.
    if (size == nullptr || size->kind != 2 || size->text.empty() || size->text.size() > 12) {
        return false;
    }
    std::uint64_t value = 0;
    for (const char c : size->text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    *out = value;
    return value != 0;
}

bool is_sha256_any_case(const std::string& text)
{
    if (text.size() != 64) {
        return false;
    }
    for (const char c : text) {
        // Upper and lower case both pass here; any character for which hex_value gives a negative
        // result fails.
        if (hex_value(c) < 0) {
            return false;
        }
    }
    return true;
}

bool is_plain_file_name(const std::string& name)
{
    // Rejects a leading dot or space and ".." anywhere, so "a..b" fails while "Game (Disc 1).iso"
    // passes. Every byte must then be an ASCII letter, a digit or one of the listed marks, which
    // keeps slashes out.
    if (name.empty() || name.size() > kLongestName || name[0] == '.' || name[0] == ' ' ||
        name.find("..") != std::string::npos) {
        return false;
    }
    for (const char c : name) {
        if (!is_ascii_alnum(c) && std::string(" -_.()',").find(c) == std::string::npos) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool is_https_address(const std::string& address, bool allow_file)
{
    // The same rule serves catalog sources and report addresses, with the host bounded by
    // kLongestHost.
    return is_plain_address(address, allow_file, kLongestHost);
}

bool read_original_sources(const JsonValue& entry, const std::string& list, bool compact, bool allow_file,
                           const std::string& game_version, std::vector<OriginalSource>* sources,
                           std::string* message)
{
    const JsonValue* found = first_member(entry, list);
    if (found == nullptr) {
        return true;
    }
    const std::string label = "its " + list;
    // An empty list counts as a fault, not as absent.
    if (found->kind != 4 || found->items.empty()) {
        *message = label + " is not a list of sources";
        return false;
    }
    if (found->items.size() > kMostSources) {
        *message = label + " lists more than " + std::to_string(kMostSources);
        return false;
    }
    // Sources gather here and reach `sources` only after every item passed, so a fault in item 2
    // leaves the caller's vector as it was even if items 0 and 1 were good.
    std::vector<OriginalSource> kept;
    for (std::size_t i = 0; i < found->items.size(); ++i) {
        const JsonValue& item = found->items[i];
        // Messages name the item, e.g. "its compact[1]: no size in bytes".
        const std::string prefix = label + "[" + std::to_string(i) + "]: ";
        OriginalSource source;
        source.compact = compact;
        std::string game_min;
        // game_min is read only from compact lists; in an original list it is neither read nor
        // checked.
        if (item.kind != 5 || item.members.empty() || !required_text(item, "url", &source.url) ||
            !required_text(item, "sha256", &source.sha256) || !required_text(item, "name", &source.name) ||
            !optional_text(item, "note", &source.note) || (compact && !optional_text(item, "game_min", &game_min))) {
            *message = prefix + "not a source (url, sha256, size, name)";
            return false;
        }
        if (!size_of(first_member(item, "size"), &source.size)) {
            *message = prefix + "no size in bytes";
            return false;
        }
        if (!is_https_address(source.url, allow_file)) {
            *message = prefix + source.url + " is not an https:// address";
            return false;
        }
        if (!is_sha256_any_case(source.sha256)) {
            *message = prefix + "its sha256 is not 64 hex digits";
            return false;
        }
        // Stored lower-case, so hashes given in either case name the same source.
        source.sha256 = ascii_lower(source.sha256);
        if (!is_plain_file_name(source.name)) {
            *message = prefix + "its name " + source.name + " is not a plain file name";
            return false;
        }
        if (!game_min.empty()) {
            // Comparing with "0" is only a parse check: a result of -2 is taken to mean game_min
            // is not a version.
            if (compare_version_texts(game_min, "0") == -2) {
                *message = prefix + "its game_min " + game_min + " is not a version";
                return false;
            }
            // A game whose version is unknown or no version text cannot
            // show it reads the repacked form.
            if (game_version.empty() || compare_version_texts(game_version, game_min) < 0) {
                // E.g. game version "1.4" against game_min "1.5" compares below zero, so the
                // source is dropped silently and the list still succeeds.
                continue;
            }
        }
        kept.push_back(std::move(source));
    }
    // Appended after what is already there, so original sources come before compact ones when read
    // in that order.
    sources->insert(sources->end(), kept.begin(), kept.end());
    return true;
}

bool read_catalog_originals(const std::string& catalog, const std::string& key, bool allow_file,
                            std::vector<OriginalSource>* sources, std::string* message,
                            const std::string& game_version)
{
    // Both outputs are cleared first, so no earlier result leaks into this answer.
    sources->clear();
    message->clear();
    // version_in_tag turns the given version or tag into the text that compact sources' game_min
    // is compared against.
    const std::string version = version_in_tag(game_version);

    JsonValue top;
    if (!read_json_document(catalog, &top) || top.kind != 5) {
        *message = "the catalog is not JSON";
        return false;
    }
    const JsonValue* games = games_of(top);
    if (games == nullptr) {
        *message = "the catalog has no games list";
        return false;
    }
    // The last entry with the key wins.
    const JsonValue* entry = nullptr;
    // Every item is scanned, and a later match replaces an earlier one.
    for (const JsonValue& game : games->items) {
        if (has_key(game, key)) {
            entry = &game;
        }
    }
    if (entry == nullptr) {
        *message = "the catalog has no entry " + key;
        return false;
    }

    std::string original_message;
    std::string compact_message;
    // Both lists are always read, so a broken "original" list does not hide good compact sources.
    const bool original_ok =
        read_original_sources(*entry, "original", false, allow_file, version, sources, &original_message);
    const bool compact_ok =
        read_original_sources(*entry, "compact", true, allow_file, version, sources, &compact_message);
    // Any source wins: a fault in the other list then goes unreported and the message stays empty.
    if (!sources->empty()) {
        return true;
    }
    // The first list's fault is reported before the second's. The third case means a list was
    // present and read cleanly yet kept nothing, which only happens when game_min dropped every
    // compact source.
    if (!original_ok) {
        *message = original_message;
    } else if (!compact_ok) {
        *message = compact_message;
    } else if (first_member(*entry, "original") != nullptr || first_member(*entry, "compact") != nullptr) {
        *message = "the catalog lists no source this version of the game reads";
    } else {
        *message = "the catalog lists no source of the game's files";
    }
    return false;
}

std::string catalog_report_of(const std::string& catalog, const std::string& key)
{
    // What follows the value is not looked at here.
    JsonValue top;
    JsonReader reader{&catalog, 0};
    // A parse failure gives an empty address rather than a message.
    if (!reader.value(&top, 0)) {
        return {};
    }
    const JsonValue* games = games_of(top);
    if (games == nullptr) {
        return {};
    }
    for (const JsonValue& game : games->items) {
        if (!has_key(game, key)) {
            continue;
        }
        const JsonValue* report = first_member(game, "report");
        if (report != nullptr && report->kind == 3 && is_https_address(report->text, false)) {
            return report->text;
        }
        return {};
    }
    return {};
}

}  // namespace orvex
