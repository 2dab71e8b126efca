// What the tests of the kit's downloads share: a private folder (also
// TMPDIR), the test HTTP server on 127.0.0.1 with plain http to it allowed,
// the curl argument file, short retry waits and the default kit settings.
#ifndef TESTS_ORVEX_UPDATE_DOWNLOAD_FIXTURE_H
#define TESTS_ORVEX_UPDATE_DOWNLOAD_FIXTURE_H

#include "orvex/update/download/download.h"
#include "orvex/update/download/download_helpers.h"
#include "orvex/update/settings/kit_settings.h"

#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kit_download_test {

struct Outcome {
    bool ok = false;
    std::string error;
    bool cancelled = false;
};

class KitDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp_.path().empty());
        folder_ = temp_.path();
        std::filesystem::create_directories(folder_ / "tmp");
        std::filesystem::create_directories(served());
        env_.emplace_back(std::make_unique<kv3test::EnvVar>("TMPDIR", (folder_ / "tmp").string()));
        env_.emplace_back(std::make_unique<kv3test::EnvVar>("ORVEX_LOCAL_HTTP", "1"));
        env_.emplace_back(std::make_unique<kv3test::EnvVar>("ORVEX_CURL_ARGS_TO", args_file().string()));
        env_.emplace_back(std::make_unique<kv3test::EnvVar>("HEXFALL_KIT_TEST", std::nullopt));
        server_ = std::make_unique<kv3test::HttpServer>(served());
        ASSERT_TRUE(server_->running()) << server_->error();
        // A retry waits one 100 ms step here instead of five seconds.
        orvex::sdl::retry_wait_steps = 1;
        orvex::set_kit_settings(orvex::KitSettings{});
        target_ = (folder_ / "out.bin").string();
    }

    void TearDown() override
    {
        orvex::sdl::retry_wait_steps = 50;
        orvex::set_kit_settings(orvex::KitSettings{});
        server_.reset();
        // Last set, first put back: a variable set twice ends as it began.
        while (!env_.empty()) {
            env_.pop_back();
        }
    }

    std::filesystem::path folder() const { return folder_; }
    std::filesystem::path served() const { return folder_ / "www"; }
    std::filesystem::path args_file() const { return folder_ / "curl-args.txt"; }
    const std::string& target() const { return target_; }
    std::string part() const { return target_ + ".part"; }
    kv3test::HttpServer& server() const { return *server_; }

    // Sets one more environment variable for the rest of the test.
    void set_env(const std::string& name, const std::optional<std::string>& value)
    {
        env_.emplace_back(std::make_unique<kv3test::EnvVar>(name, value));
    }

    // A served file of `size` random bytes; returns its content.
    std::string serve(const std::string& name, std::size_t size)
    {
        std::mt19937 random(static_cast<unsigned>(size) ^ 0x6b17u);
        std::string data(size, '\0');
        for (char& c : data) {
            c = static_cast<char>(random() & 0xff);
        }
        kv3test::write_file(served() / name, data);
        return data;
    }

    Outcome fetch(const std::string& url, std::uint64_t expected_size, int max_seconds = 0,
                  const std::function<bool(double)>& progress = {}, bool allow_file = false, bool no_cache = false)
    {
        Outcome out;
        out.cancelled = true;  // the download must clear it
        out.ok = orvex::sdl::download(url, target_, expected_size, max_seconds, allow_file, progress, &out.error,
                                      &out.cancelled, no_cache);
        return out;
    }

    // The argument file as the kit's curl command line reads for one run of
    // a download of `url` into the fixture's target, with the settings'
    // default limits unless given.
    std::string expected_run(const std::string& url, bool resume, int max_seconds = 0, bool no_cache = false,
                             const std::string& proto = "=http", int slow_bytes = 1024, int slow_seconds = 60) const
    {
        std::string text = orvex::sdl::find_curl() +
                           "\n-q\n--globoff\n--silent\n--show-error\n--fail\n--location\n"
                           "--connect-timeout\n20\n--speed-limit\n" +
                           std::to_string(slow_bytes) + "\n--speed-time\n" + std::to_string(slow_seconds) +
                           "\n--proto\n" + proto + "\n--proto-redir\n=https\n--user-agent\norvex-setup-kit\n--output\n" +
                           part() + "\n";
        if (max_seconds > 0) {
            text += "--max-time\n" + std::to_string(max_seconds) + "\n";
        }
        if (no_cache) {
            text += "--header\nCache-Control: no-cache\n--header\nPragma: no-cache\n";
        }
        if (resume) {
            text += "--continue-at\n-\n";
        }
        return text + url + "\n";
    }

    std::string args() const { return kv3test::read_file(args_file()); }

    bool part_left() const { return std::filesystem::exists(part()); }

private:
    kv3test::TempFolder temp_;
    std::filesystem::path folder_;
    std::vector<std::unique_ptr<kv3test::EnvVar>> env_;
    std::unique_ptr<kv3test::HttpServer> server_;
    std::string target_;
};

} // namespace kit_download_test

#endif
