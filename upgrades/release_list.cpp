/*
 * Turns release-list JSON answers into Release records and picks one release from them.
 * read_release_list parses one answer and keeps each object with a tag; merge_answers reads the
 * answers in order into one Releases, giving each release its answer's unsigned-sums flag and a
 * parallel first_home entry and noting the first failure; pick_release looks for a tag among them,
 * first-home copies first, and returns a copy that carries the other copies' assets.
 */
#include "upgrades/release_list.h"

#include "startup/json_reader.h"

#include <charconv>
#include <limits>
#include <system_error>
#include <utility>

namespace upgrades::update {

namespace {

// A missing key and a value of another JSON kind both read as an empty string, so callers cannot
// tell absent from empty.
std::string string_member(const JsonValue& object, const char* key)
{
    const JsonValue* value = object.member(key);
    return value != nullptr && value->kind == JsonValue::string ? value->text : std::string();
}

// Only a JSON true gives 1; false, a missing key or any other kind, the string "true" included,
// gives 0.
unsigned char flag_member(const JsonValue& object, const char* key)
{
    const JsonValue* value = object.member(key);
    return value != nullptr && value->kind == JsonValue::boolean && value->flag ? 1 : 0;
}

// The leading digits of a JSON number's text ("12.7" -> 12, "1e3" -> 1); a
// count past 64 bits is the largest one. The number comes from a server,
// so nothing here may throw or wrap.
std::uint64_t size_member(const JsonValue& object)
{
    const JsonValue* value = object.member("size");
    if (value == nullptr || value->kind != JsonValue::number) {
        return 0;
    }
    const char* first = value->text.data();
    const char* last = first + value->text.size();
    std::uint64_t size = 0;
    const auto [end, error] = std::from_chars(first, last, size);
    if (error == std::errc::result_out_of_range) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    // from_chars takes no sign, so "-5" is no number here and gives 0.
    return error == std::errc() ? size : 0;
}

std::vector<Asset> read_assets(const JsonValue& release)
{
    std::vector<Asset> assets;
    const JsonValue* list = release.member("assets");
    if (list == nullptr || list->kind != JsonValue::array) {
        return assets;
    }
    // Non-object items are skipped; an object lacking a name or an address still yields an asset,
    // with that field empty.
    for (const JsonValue& item : list->items) {
        if (item.kind != JsonValue::object) {
            continue;
        }
        assets.push_back(Asset{string_member(item, "name"), string_member(item, "browser_download_url"),
                               size_member(item)});
    }
    return assets;
}

} // namespace

bool read_release_list(const std::string& text, std::vector<Release>* releases, std::string* error)
{
    // Cleared before parsing, so after any failure `releases` is empty, not holding an older list.
    releases->clear();
    JsonValue list;
    // read_json's message goes straight into *error.
    if (!read_json(text, list, *error)) {
        return false;
    }
    if (list.kind != JsonValue::array) {
        *error = "not a list of releases";
        return false;
    }
    for (const JsonValue& item : list.items) {
        if (item.kind != JsonValue::object) {
            continue;
        }
        Release release;
        release.tag = string_member(item, "tag_name");
        // A release without a string tag_name is dropped entirely.
        if (release.tag.empty()) {
            continue;
        }
        release.body = string_member(item, "body");
        release.draft = flag_member(item, "draft");
        release.prerelease = flag_member(item, "prerelease");
        release.assets = read_assets(item);
        releases->push_back(std::move(release));
    }
    return true;
}

Releases merge_answers(const std::vector<Answer>& answers)
{
    Releases all;
    for (const Answer& answer : answers) {
        // An empty answer counts as failed without being parsed, and for it first_error is not
        // set; only the first failure of either kind is kept.
        if (answer.text.empty()) {
            if (all.first_failed == nullptr) {
                // first_failed points into `answers` and is valid only while that vector is
                // unchanged.
                all.first_failed = &answer;
            }
            continue;
        }
        std::vector<Release> read;
        std::string error;
        if (!read_release_list(answer.text, &read, &error)) {
            if (all.first_failed == nullptr) {
                all.first_failed = &answer;
                all.first_error = std::move(error);
            }
            continue;
        }
        // answers_read counts every answer that parsed, even one that held no release.
        ++all.answers_read;
        for (Release& release : read) {
            release.unsigned_sums_allowed = answer.unsigned_sums_allowed;
            all.releases.push_back(std::move(release));
            // One first_home entry per release, so index i of both vectors describes the same
            // release.
            all.first_home.push_back(answer.first_home != 0);
        }
    }
    return all;
}

Release pick_release(const Releases& all, const std::string& tag,
                     const std::function<bool(const Release&)>& accept)
{
    std::vector<std::size_t> candidates;
    // Two passes list first-home copies of the tag before the others, each group in list order;
    // copies at 0 (not first home) and 2 (first home) give candidates 2, 0.
    for (bool first_pass : {true, false}) {
        for (std::size_t i = 0; i < all.releases.size(); ++i) {
            const Release& release = all.releases[i];
            // A release past the end of first_home counts as not first-home.
            const bool first_home = i < all.first_home.size() && all.first_home[i];
            if (first_home == first_pass && release.tag == tag && release.draft == 0 && release.prerelease == 0) {
                candidates.push_back(i);
            }
        }
    }
    std::size_t chosen = all.releases.size();
    // The first candidate `accept` takes wins; when it takes none, an empty Release is returned.
    for (std::size_t i : candidates) {
        if (accept(all.releases[i])) {
            chosen = i;
            break;
        }
    }
    if (chosen == all.releases.size()) {
        return Release{};
    }
    const Release& source = all.releases[chosen];
    // Built field by field: any field not named here keeps Release's default, and other_assets
    // starts empty.
    Release picked;
    picked.tag = source.tag;
    picked.body = source.body;
    picked.draft = source.draft;
    picked.prerelease = source.prerelease;
    picked.assets = source.assets;
    picked.unsigned_sums_allowed = source.unsigned_sums_allowed;
    picked.from_first_home = chosen < all.first_home.size() && all.first_home[chosen] ? 1 : 0;
    // Every other candidate with assets, accepted or not, adds its asset list and its
    // unsigned-sums flag at the same index of the two lists, in candidate order.
    for (std::size_t i : candidates) {
        if (i != chosen && !all.releases[i].assets.empty()) {
            picked.other_assets.push_back(all.releases[i].assets);
            picked.other_unsigned_sums_allowed.push_back(all.releases[i].unsigned_sums_allowed != 0);
        }
    }
    return picked;
}

} // namespace upgrades::update
