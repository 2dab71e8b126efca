/*
 * Turns a releases list in JSON into KitRelease records, tolerating what it does not need. Items
 * of another kind and releases without a tag are skipped, assets without a name or address are
 * dropped, and odd flags or sizes fall back to false or 0. Only the text's size, its parsing and
 * the top value's kind can fail the whole read. find_asset then looks up an asset by exact name in
 * one release.
 */
#include "orvex/update/kit_releases.h"

#include "orvex/text/json.h"
#include "orvex/text/saturating.h"

#include <utility>

namespace orvex {

namespace {

bool is_true(const JsonValue* flag)
{
    // A flag counts only as kind 1 with the text "true"; anything else, including a missing
    // member, is false.
    return flag != nullptr && flag->kind == 1 && flag->text == "true";
}

// "1e3", "-1", "1.0" and "1000" as a string all read as 0: the size is only
// a hint for the download's progress, never a reason to refuse a release.
std::uint64_t size_of(const JsonValue* size)
{
    std::uint64_t value = 0;
    // A size that is missing, not kind 2, or not read as digits gives 0.
    if (size == nullptr || size->kind != 2 || !read_digits_saturated(size->text, value)) {
        return 0;
    }
    return value;
}

std::vector<KitAsset> assets_of(const JsonValue* assets)
{
    std::vector<KitAsset> out;
    if (assets == nullptr || assets->kind != 4) {
        return out;
    }
    for (const JsonValue& item : assets->items) {
        KitAsset asset;
        asset.name = json_text(first_member(item, "name"));
        asset.browser_download_url = json_text(first_member(item, "browser_download_url"));
        // An asset needs both a name and an address; it is skipped before its size is read.
        if (asset.name.empty() || asset.browser_download_url.empty()) {
            continue;
        }
        asset.size = size_of(first_member(item, "size"));
        out.push_back(std::move(asset));
    }
    return out;
}

} // namespace

bool read_releases(const std::string& text, std::vector<KitRelease>& releases, std::string& error)
{
    releases.clear();
    error.clear();
    // The size bound is checked before parsing, so an oversized text never reaches the JSON
    // reader.
    if (text.size() > kit_release_list_limit) {
        error = "the releases list is too large";
        return false;
    }
    JsonValue top;
    if (!read_json_document(text, &top)) {
        error = "the releases list is not JSON";
        return false;
    }
    // Kind 4 is what the error text calls a list; any other top value fails the read.
    if (top.kind != 4) {
        error = "the releases list is not a list";
        return false;
    }
    // The outputs were cleared above, so on success releases holds only this text's entries, in
    // list order.
    for (const JsonValue& item : top.items) {
        if (item.kind != 5) {
            continue;
        }
        KitRelease release;
        release.tag_name = json_text(first_member(item, "tag_name"));
        if (release.tag_name.empty()) {
            continue;
        }
        release.body = json_text(first_member(item, "body"));
        release.html_url = json_text(first_member(item, "html_url"));
        release.draft = is_true(first_member(item, "draft"));
        release.prerelease = is_true(first_member(item, "prerelease"));
        release.assets = assets_of(first_member(item, "assets"));
        releases.push_back(std::move(release));
    }
    return true;
}

// The first asset with that exact name wins, and the result is null when none has it. The pointer
// is into release's assets, so it is valid only while they are unchanged.
const KitAsset* find_asset(const KitRelease& release, const std::string& name)
{
    for (const KitAsset& asset : release.assets) {
        if (asset.name == name) {
            return &asset;
        }
    }
    return nullptr;
}

} // namespace orvex
