// What the runs of the sample game's setup window share: its folders, the
// copies of the game a player may have (tests/support/kit_sample_fixtures.h),
// signed catalogs as files or served over HTTP on 127.0.0.1, the run of the
// sample game as a child and what it said: its log lines and the result's
// JSON line.
#ifndef TESTS_ORVEX_SETUP_SETUP_RUN_FIXTURE_H
#define TESTS_ORVEX_SETUP_SETUP_RUN_FIXTURE_H

#include "orvex/checks/sha256.h"
#include "orvex/text/json.h"
#include "orvex/text/saturating.h"
#include "tests/support/file_text.h"
#include "tests/support/http_server.h"
#include "tests/support/kit_game_run.h"
#include "tests/support/kit_sample_fixtures.h"
#include "tests/support/test_key.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace setup_run_test {

// The result line of a run, as the sample game printed it.
struct RunResult {
    bool printed = false;
    int outcome = -1;
    std::string folder;
    std::string error;
    std::vector<std::string> need_folders;
    bool launcher_started = false;
};

// A table case's words as a test name: letters and digits, other runs of
// characters as one "_".
inline std::string case_name(const char* words)
{
    std::string name;
    for (const char* at = words; *at != '\0'; ++at) {
        if ((*at >= 'a' && *at <= 'z') || (*at >= 'A' && *at <= 'Z') || (*at >= '0' && *at <= '9')) {
            name += *at;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    return name;
}

class SetupRunTest : public test_support::KitSampleTest {
protected:
    void SetUp() override
    {
        KitSampleTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Where offered files, served files and files in use are made.
        for (const char* folder : {"offered", "www", "in-use"}) {
            std::filesystem::create_directories(path(folder));
        }
    }

    std::string user() const { return path("user"); }
    std::string files() const { return path("files"); }
    std::string downloads() const { return path("downloads"); }
    std::string home() const { return path("run/home"); }
    // Where the originals are downloaded while the window runs.
    std::string originals_folder() const { return downloads() + "/orvex-original-sample"; }
    std::string needs_folder() const { return downloads() + "/orvex-original-sample-needs"; }

    // The sample game's setup with its folders, then `more`.
    std::vector<std::string> setup_args(const std::vector<std::string>& more = {}) const
    {
        std::filesystem::create_directories(path("program"));
        std::vector<std::string> args = {"--setup", "--headless", "--user", user(), "--files", files(),
                                          "--downloads", downloads(), "--program", path("program")};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    // Runs the sample game's setup; the run's folder is "run" (its HOME is
    // home()).
    kv3test::KitGameOutcome run_setup(const std::vector<std::string>& more,
                                      const std::map<std::string, std::string>& env = {})
    {
        return kv3test::run_kit_game(path("run"), setup_args(more), env);
    }

    // The server over the "www" folder, started at the first call.
    kv3test::HttpServer& server()
    {
        if (!server_) {
            std::filesystem::create_directories(path("www"));
            server_ = std::make_unique<kv3test::HttpServer>(path("www"));
            EXPECT_TRUE(server_->running()) << server_->error();
        }
        return *server_;
    }

    // One offered source of the catalog: the file at `file` fetched from
    // `url`.
    static std::string source_json(const std::string& file, const std::string& url)
    {
        return R"({"url":")" + url + R"(","sha256":")" + orvex::sha256_file(file) + R"(","size":)" +
               std::to_string(std::filesystem::file_size(file)) + R"(,"name":")" +
               std::filesystem::path(file).filename().string() + R"(","note":"the test's copy"})";
    }

    // A game's catalog entry offering `sources` (source_json texts).
    static std::string entry_json(const std::string& key, const std::vector<std::string>& sources)
    {
        std::string text = R"({"key":")" + key + R"(","original":[)";
        for (std::size_t i = 0; i < sources.size(); ++i) {
            text += (i > 0 ? "," : "") + sources[i];
        }
        return text + "]}";
    }

    // Writes the catalog of `entries` and its signature into the folder
    // `name` (under the test's folder); the catalog file's path.
    std::string signed_catalog(const std::string& name, const std::vector<std::string>& entries)
    {
        std::string text = R"({"revision":4,"games":[)";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            text += (i > 0 ? "," : "") + entries[i];
        }
        text += "]}";
        write(name + "/catalog.json", text);
        write(name + "/catalog.json.sig", key.sign(text));
        return path(name + "/catalog.json");
    }

    // The catalog arguments of the sample game for the address `url`.
    std::vector<std::string> catalog_args(const std::string& url) const
    {
        return {"--catalog", url, "--key", key.public_hex()};
    }

    // A zip of a needed game's files: its key file and a data file.
    void need_zip(const std::string& name, const std::string& need_key)
    {
        std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
        kv3test::make_zip(path(name), {{kv3test::sample_need_key_file(need_key), need_key + " 1.0\n"},
                                       {"data/tune.bin", std::string(3000, 'm')}});
    }

    // The log lines of a run's output ("setup: " taken off), in order.
    static std::vector<std::string> log_lines(const std::string& out)
    {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("setup: ")) {
                lines.push_back(line.substr(7));
            }
        }
        return lines;
    }

    // The result line of a run's output.
    // The printed outcome; -1 when it is missing or not a number of int's range.
    static int outcome_number(const orvex::JsonValue* outcome)
    {
        if (outcome == nullptr || outcome->kind != 2) {
            return -1;
        }
        std::string_view text = outcome->text;
        long long number = -1;
        if (!orvex::read_saturated(text, number) || !text.empty() || number < INT_MIN || number > INT_MAX) {
            return -1;
        }
        return static_cast<int>(number);
    }

    static RunResult result_of(const std::string& out)
    {
        RunResult result;
        std::istringstream in(out);
        std::string last;
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("{")) {
                last = line;
            }
        }
        orvex::JsonValue value;
        if (last.empty() || !orvex::read_json_object(last, &value)) {
            return result;
        }
        result.printed = true;
        const orvex::JsonValue* outcome = orvex::first_member(value, "outcome");
        result.outcome = outcome_number(outcome);
        result.folder = orvex::json_text(orvex::first_member(value, "folder"));
        result.error = orvex::json_text(orvex::first_member(value, "error"));
        if (const orvex::JsonValue* folders = orvex::first_member(value, "need_folders")) {
            for (const orvex::JsonValue& item : folders->items) {
                result.need_folders.push_back(item.text);
            }
        }
        const orvex::JsonValue* started = orvex::first_member(value, "launcher_started");
        result.launcher_started = started != nullptr && started->text == "true";
        return result;
    }

    // Whether `wanted` appear in `lines` in this order, each a line's start;
    // the first one missing otherwise.
    static std::string missing_in_order(const std::vector<std::string>& lines, const std::vector<std::string>& wanted)
    {
        std::size_t at = 0;
        for (const std::string& line : wanted) {
            while (at < lines.size() && !lines[at].starts_with(line)) {
                ++at;
            }
            if (at == lines.size()) {
                return line;
            }
            ++at;
        }
        return {};
    }

    kv3test::TestKey key;

private:
    std::unique_ptr<kv3test::HttpServer> server_;
};

} // namespace setup_run_test

#endif
