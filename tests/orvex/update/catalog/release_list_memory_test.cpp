// A release list comes from a server unsigned: reading one, and judging it,
// holds at most 20 times its text in memory, whatever the list is made of.
// The measure is the verdict's own allocations (the reader's among them),
// counted in a program of their own (tests/programs/kit_list_memory.cpp),
// which the sanitizers' padding and quarantine do not change.
#include "orvex/update/catalog/kit_releases.h"

#include "tests/support/build_paths.h"
#include "tests/support/file_text.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path list_memory = kv3test::binary_dir() + "/tests/kit_list_memory";

// A list of `item(i)` for i = 0, 1, ... as long as it stays `room` bytes
// below the reader's limit.
std::string list_of(const std::function<std::string(std::size_t)>& item, std::size_t room = 0)
{
    std::string text = "[";
    text.reserve(orvex::kit_release_list_limit);
    for (std::size_t i = 0;; ++i) {
        const std::string next = (i == 0 ? "" : ",") + item(i);
        if (text.size() + next.size() + 1 + room > orvex::kit_release_list_limit) {
            break;
        }
        text += next;
    }
    return text + "]";
}

// The same list of one item over and over, made quickly.
std::string list_of(const std::string& item, std::size_t room = 0)
{
    const std::size_t count = (orvex::kit_release_list_limit - room - 2 + 1) / (item.size() + 1);
    std::string text = "[";
    text.reserve(orvex::kit_release_list_limit);
    for (std::size_t i = 0; i < count; ++i) {
        text.append(i == 0 ? "" : ",").append(item);
    }
    return text + "]";
}

struct ListCase {
    const char* what;
    std::string text;
    // What reading it keeps at least, in times the text: the count sees
    // what the reader holds.
    double kept_times = 0;
};

TEST(KitReleaseListMemory, AListTakesAtMostTwentyTimesItsText)
{
    const std::string asset = R"({"name":"a","browser_download_url":"u"})";
    std::string fifty_assets = asset;
    for (int i = 1; i < 50; ++i) {
        fifty_assets += "," + asset;
    }
    const ListCase cases[] = {
        {"zeros", list_of("0")},
        {"empty objects", list_of("{}")},
        {"empty lists", list_of("[]")},
        {"bare tagged releases", list_of(R"({"tag_name":"a"})"), 5},
        {"releases of bare assets", list_of(R"({"tag_name":"a","assets":[)" + fifty_assets + "]}")},
        {"one release of bare assets", "[{\"tag_name\":\"a\",\"assets\":" + list_of(asset, 32) + "}]", 1},
        {"releases this copy takes, each newer", list_of([](std::size_t i) {
             const std::string version = "1." + std::to_string(i / 1000) + "." + std::to_string(i % 1000);
             return R"({"tag_name":"v)" + version + R"(","body":"b","assets":[{"name":"kv9-)" + version +
                    R"(.zip","browser_download_url":"u"},{"name":"SHA256SUMS","browser_download_url":"u"},)"
                    R"({"name":"SHA256SUMS.sig","browser_download_url":"u"}]})";
         })},
        {"one long body of escaped characters", "[{\"tag_name\":\"v1.1.0\",\"body\":\"" +
                                                    [] {
                                                        std::string escaped;
                                                        escaped.reserve(orvex::kit_release_list_limit);
                                                        while (escaped.size() + 70 < orvex::kit_release_list_limit) {
                                                            escaped.append("\\u0800");
                                                        }
                                                        return escaped;
                                                    }() + "\"}]",
         0.4},
    };
    const kv3test::TempFolder temp;
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.text.size(), orvex::kit_release_list_limit);
        ASSERT_GT(c.text.size(), orvex::kit_release_list_limit - 1024);
        const fs::path list = temp.path() / "list.json";
        kv3test::write_file(list, c.text);
        const fs::path out = temp.path() / "peak.txt";
        ASSERT_EQ(kv3test::run_program({list_memory.string(), list.string(), out.string()}), 0);
        std::istringstream measured(kv3test::read_file(out));
        long long peak = -1;
        long long text_bytes = -1;
        measured >> peak >> text_bytes;
        ASSERT_EQ(text_bytes, static_cast<long long>(c.text.size()));
        EXPECT_GE(peak, static_cast<long long>(c.kept_times * static_cast<double>(text_bytes)));
        EXPECT_LE(peak, 20 * text_bytes) << static_cast<double>(peak) / static_cast<double>(text_bytes)
                                         << " times the text";
    }
}

}  // namespace
