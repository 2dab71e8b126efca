// What the tests of a game's start-up update work share: the update flow
// fixture with no launcher and no AppImage in the environment, and the
// views of what a start left: update.log's entries, the lines it printed,
// the addresses curl was given and the requests the server saw.
#ifndef TESTS_ORVEX_UPDATE_START_FIXTURE_H
#define TESTS_ORVEX_UPDATE_START_FIXTURE_H

#include "orvex/update/notes/update_log.h"

#include "tests/orvex/update/update_flow_fixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace start_test {

namespace fs = std::filesystem;

// The lines of a text, the empty one after its last line feed left out.
inline std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        lines.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return lines;
}

// Each seen line against the expected one at its place; an expected line
// ending in "..." needs only to begin the seen one.
inline void expect_lines(const std::vector<std::string>& seen, const std::vector<std::string>& expected)
{
    ASSERT_EQ(seen.size(), expected.size()) << ::testing::PrintToString(seen);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const std::string& want = expected[i];
        if (want.ends_with("...")) {
            EXPECT_TRUE(seen[i].starts_with(want.substr(0, want.size() - 3))) << seen[i];
        } else {
            EXPECT_EQ(seen[i], want);
        }
    }
}

class StartTest : public update_flow_test::UpdateFlowTest {
protected:
    void SetUp() override
    {
        UpdateFlowTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        set_env("HEXFALL_LAUNCHER", std::nullopt);
        set_env("APPIMAGE", std::nullopt);
        set_env("APPDIR", std::nullopt);
    }

    // update.log's entries in `user`, each without its time stamp.
    static std::vector<std::string> log_entries(const fs::path& user)
    {
        std::vector<std::string> entries;
        for (const std::string& line : lines_of(kv3test::read_file(user / orvex::kUpdateLogName))) {
            entries.push_back(line.size() > 20 ? line.substr(20) : "short line: " + line);
        }
        return entries;
    }

    // How much the curl argument file holds now.
    std::size_t args_size() const { return args().size(); }

    // The address of every curl run written to the argument file past its
    // first `from` bytes: a run's last argument.
    std::vector<std::string> curl_addresses(std::size_t from) const
    {
        std::vector<std::string> addresses;
        const std::string curl = orvex::sdl::find_curl();
        std::string last;
        for (const std::string& line : lines_of(args().substr(from))) {
            if (line == curl && !last.empty()) {
                addresses.push_back(last);
            }
            last = line;
        }
        if (!last.empty()) {
            addresses.push_back(last);
        }
        return addresses;
    }

    // Each request the server saw from the `from`th on: its path, and "?"
    // with its query when it had one.
    std::vector<std::string> queries_since(std::size_t from) const
    {
        std::vector<std::string> seen;
        const std::vector<std::string> lines = server().requests();
        for (std::size_t i = from; i < lines.size(); ++i) {
            const std::string query = kv3test::request_field(lines[i], "query");
            seen.push_back(kv3test::request_field(lines[i], "path") + (query.empty() ? "" : "?" + query));
        }
        return seen;
    }

    // An https address on 127.0.0.1 that nothing answers: curl is run for
    // it and fails at once.
    static std::string unanswered_https(const std::string& path)
    {
        return "https://127.0.0.1:" + std::to_string(kv3test::closed_port()) + path;
    }
};

}  // namespace start_test

#endif
