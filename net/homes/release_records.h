// The records of the code hosts' release lists: what one release-list
// address answered, and the releases read from it. Header-only, so that the
// asks and the checked download below the release-list reader can hold them.
#ifndef NET_HOMES_RELEASE_RECORDS_H
#define NET_HOMES_RELEASE_RECORDS_H

#include <cstdint>
#include <string>
#include <vector>

namespace upgrades::update {

// One downloadable file of a release; an empty `url` is never chosen.
struct Asset {
    std::string name;
    std::string url;
    std::uint64_t size = 0;  // 0 when unknown
};

// One copy of a release, with the same release's asset lists at the other
// homes that offer it, in the order the download tries them.
struct Release {
    std::string tag;
    std::string body;  // Markdown
    unsigned char draft = 0;
    unsigned char prerelease = 0;
    std::vector<Asset> assets;
    std::vector<std::vector<Asset>> other_assets;
    // This copy's home may serve its SHA256SUMS without a signature.
    unsigned char unsigned_sums_allowed = 0;
    std::vector<bool> other_unsigned_sums_allowed;  // one per other_assets entry; missing counts as false
    // This copy came from the first release-list address, the primary home.
    unsigned char from_first_home = 0;
};

// What one release-list address answered.
struct Answer {
    std::string text;   // empty when the address could not be reached or gave nothing
    std::string error;  // why the ask failed; empty when it succeeded
    unsigned char first_home = 0;
    unsigned char unsigned_sums_allowed = 0;
};

}  // namespace upgrades::update

#endif  // NET_HOMES_RELEASE_RECORDS_H
