// Release lists as the two code hosts write them, for the tests of the
// release-list reader and of the judging built on it. Both hosts send the
// same members among different neighbours: the members under test are
// wrapped in each host's own. Neither host's members repeat a key the reader
// looks at, so the order of the wrapped ones holds.
#ifndef TESTS_UPGRADES_HOST_LISTS_H
#define TESTS_UPGRADES_HOST_LISTS_H

#include "net/homes/release_records.h"
#include "tests/support/build_paths.h"
#include "tests/support/file_text.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kv3test {

enum class Host { github, gitea };

inline std::string release_object(Host host, const std::string& members)
{
    if (host == Host::github) {
        return R"({"url": "https://api.example.test/r/1", "id": 1, "node_id": "RE_1",
                   "author": {"login": "bot", "id": 7, "name": "author's name"}, )" +
               members + R"(, "tarball_url": "https://api.example.test/t", "reactions": {"total_count": 0}})";
    }
    return R"({"id": 41, "target_commitish": "main", "name": "x", )" + members +
           R"(, "html_url": "https://mirror.example.test/r", "author": {"id": 3, "login": "maker", "full_name": ""}})";
}

inline std::string asset_object(Host host, const std::string& members)
{
    if (host == Host::github) {
        return R"({"url": "https://api.example.test/a/1", "id": 9, "label": "", "state": "uploaded",
                   "uploader": {"login": "bot", "name": "uploader"}, )" +
               members + R"(, "download_count": 5})";
    }
    return R"({"id": 77, "download_count": 2, )" + members + R"(, "uuid": "4b1f0f6e", "type": "attachment"})";
}

// One release of a list: its tag, flags and asset names. Each asset is
// listed with the size 10 and the address "https://example.test/<name>".
struct ListedRelease {
    std::string tag;
    bool draft = false;
    bool prerelease = false;
    std::vector<std::string> assets = {};
    std::string body = {};
};

inline std::string host_list(Host host, const std::vector<ListedRelease>& releases)
{
    std::string text = "[";
    for (const ListedRelease& release : releases) {
        std::string assets;
        for (const std::string& name : release.assets) {
            assets += (assets.empty() ? "" : ", ") +
                      asset_object(host, R"("name": ")" + name +
                                             R"(", "size": 10, "browser_download_url": "https://example.test/)" +
                                             name + "\"");
        }
        text += (text.size() > 1 ? ", " : "") +
                release_object(host, R"("tag_name": ")" + release.tag + R"(", "body": ")" + release.body +
                                         R"(", "draft": )" + (release.draft ? "true" : "false") +
                                         R"(, "prerelease": )" + (release.prerelease ? "true" : "false") +
                                         R"(, "assets": [)" + assets + "]");
    }
    return text + "]";
}

// A file of tests/upgrades/data.
inline std::string upgrades_data(const char* name)
{
    return read_file(std::filesystem::path(kv3test::source_dir()) / "tests" / "upgrades" / "data" / name);
}

inline upgrades::update::Answer answer(std::string text, std::string error = {}, bool first_home = false,
                                       bool unsigned_sums = false)
{
    return upgrades::update::Answer{std::move(text), std::move(error), static_cast<unsigned char>(first_home),
                                    static_cast<unsigned char>(unsigned_sums)};
}

} // namespace kv3test

#endif
