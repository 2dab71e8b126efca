// A game's release list as a code host's release interface returns it, read
// in the field names of GitHub's interface, which every release home of the
// kit answers in.
#ifndef ORVEX_UPDATE_CATALOG_KIT_RELEASES_H
#define ORVEX_UPDATE_CATALOG_KIT_RELEASES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvex {

// The largest release list the kit reads. A list comes from a server and
// is not signed; what is kept of it takes several times its size in memory.
constexpr std::size_t kit_release_list_limit = 8 * 1024 * 1024;

// One downloadable file of a release.
struct KitAsset {
    std::string name;                  // non-empty
    std::string browser_download_url;  // non-empty
    // As the list states it: a bare run of digits, one beyond 64 bits taken
    // as the largest; 0 when the list gives none or none that reads.
    std::uint64_t size = 0;
};

struct KitRelease {
    std::string tag_name;  // non-empty
    std::string body;      // the notes as the host gives them, maybe empty
    std::string html_url;  // the release page, maybe empty
    bool draft = false;
    bool prerelease = false;
    std::vector<KitAsset> assets;  // in list order
};

// Reads a release list: a JSON array of release objects, member by member:
// only what a release or an asset is made of is built, the rest is read as
// JSON and passed over, so the memory it takes follows what is kept (at
// most 20 times the text for any list), not the text. Elements that are
// no object or have no string "tag_name" are left out, as are assets
// without a name or a download address. "draft" and "prerelease" are true
// only as the JSON boolean true (not the string "true", nor 1).
// True also for an empty list. False, with `releases` empty, and `error`
// "the releases list is not JSON", "the releases list is not a list" or,
// for a text over kit_release_list_limit bytes, "the releases list is too
// large".
bool read_releases(const std::string& text, std::vector<KitRelease>& releases, std::string& error);

// The release's first asset named exactly `name`, or null.
const KitAsset* find_asset(const KitRelease& release, const std::string& name);

} // namespace orvex

#endif
