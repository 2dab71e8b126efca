// What the tests of the kit's update check and update download share: the
// download fixture's server and folder, a key the game trusts and one it
// does not, release lists in the code hosts' field names, signed catalogs
// and checksums, and the views of what a call asked and left behind.
#ifndef TESTS_ORVEX_UPDATE_UPDATE_FLOW_FIXTURE_H
#define TESTS_ORVEX_UPDATE_UPDATE_FLOW_FIXTURE_H

#include "orvex/checks/sha256.h"
#include "orvex/update/update_source.h"

#include "tests/orvex/update/download_fixture.h"
#include "tests/support/test_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace update_flow_test {

namespace fs = std::filesystem;

// One asset of a release: its name and where it is served.
struct Asset {
    std::string name;
    std::string url;
    std::uint64_t size = 0;
};

// One release of a list.
struct Release {
    std::string tag;
    std::vector<Asset> assets = {};
    std::string body = {};
    bool prerelease = false;
};

// A release list as a code host's release interface returns it.
inline std::string release_list(const std::vector<Release>& releases)
{
    std::string text = "[";
    for (const Release& r : releases) {
        text += text.size() > 1 ? ",{" : "{";
        text += R"("tag_name":")" + r.tag + R"(","html_url":"https://host.example.org/page/)" + r.tag + "\"";
        text += R"(,"draft":false,"prerelease":)" + std::string(r.prerelease ? "true" : "false");
        text += R"(,"body":")" + r.body + R"(","assets":[)";
        for (std::size_t i = 0; i < r.assets.size(); ++i) {
            const Asset& a = r.assets[i];
            text += (i == 0 ? "{" : ",{") + std::string(R"("name":")") + a.name + R"(","size":)" +
                    std::to_string(a.size) + R"(,"browser_download_url":")" + a.url + "\"}";
        }
        text += "]}";
    }
    return text + "]";
}

class UpdateFlowTest : public kit_download_test::KitDownloadTest {
protected:
    // The game's key and repository in every test.
    static constexpr const char* kKey = "kv9";
    static constexpr const char* kRepo = "kv9-game";

    // A source of the game at v1.2.0 whose work folders go under `base`.
    orvex::sdl::UpdateSource source(const fs::path& base) const
    {
        orvex::sdl::UpdateSource s;
        s.key = kKey;
        s.repo = kRepo;
        s.tag_prefix = "v";
        s.tag = "v1.2.0";
        s.package = "kv9-{tag}.zip";
        s.kind = orvex::CopyKind::appimage;
        s.keys = {right.public_hex()};
        s.work_base = base.string();
        s.allow_file = true;
        return s;
    }

    // The work folder that update_work_folder makes under `base`.
    static fs::path work_in(const fs::path& base) { return base / (std::string("orvex-update-") + kKey); }

    // A text with its signature file under `path` of the served folder,
    // signed by the trusted key or the other one.
    void publish_signed(const std::string& path, const std::string& text, bool trusted = true) const
    {
        kv3test::write_file(served() / path, text);
        kv3test::write_file(served() / (path + ".sig"), (trusted ? right : wrong).sign(text) + "\n");
    }

    // A file:/// address of a file below the served folder.
    std::string file_address(const std::string& path) const { return "file://" + (served() / path).string(); }

    // The request paths the server saw from the `from`th on.
    std::vector<std::string> asked_since(std::size_t from) const
    {
        std::vector<std::string> paths;
        const std::vector<std::string> lines = server().requests();
        for (std::size_t i = from; i < lines.size(); ++i) {
            paths.push_back(kv3test::request_field(lines[i], "path"));
        }
        return paths;
    }

    // The names directly in a folder, sorted; empty when there is no folder.
    static std::vector<std::string> names_in(const fs::path& folder)
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            names.push_back(it->path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    kv3test::TestKey right;
    kv3test::TestKey wrong;
};

}  // namespace update_flow_test

#endif
