// A fixture for the menu's update tests: the menu fixture outside a test
// run (the start-up check asks), the test HTTP server on 127.0.0.1 serving a
// catalog, a release list and checksums signed by a key made for the test,
// a folder copy of a game at v1.3.9 and the zip of its v1.4.0.
#ifndef TESTS_ORVEX_MENU_UPDATES_MENU_UPDATE_FIXTURE_H
#define TESTS_ORVEX_MENU_UPDATES_MENU_UPDATE_FIXTURE_H

#include "tests/orvex/menu/menu_fixture.h"

#include "orvex/checks/sha256.h"
#include "orvex/update/download/download.h"
#include "orvex/update/notes/update_log.h"
#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/folder_fixture.h"
#include "tests/support/http_server.h"
#include "tests/support/test_key.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace menutest {

namespace fs = std::filesystem;

inline constexpr const char* kPackage = "kv9-1.4.0.zip";

class MenuUpdateTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        fs::create_directories(served());
        fs::create_directories(folder("tmp"));
        env_.emplace_back(std::make_unique<kv3test::EnvVar>("HEXFALL_KIT_TEST", std::nullopt));
        env_.emplace_back(std::make_unique<kv3test::EnvVar>("HEXFALL_UPDATE_AVAILABLE", std::nullopt));
        env_.emplace_back(std::make_unique<kv3test::EnvVar>("ORVEX_LOCAL_HTTP", "1"));
        env_.emplace_back(std::make_unique<kv3test::EnvVar>("TMPDIR", folder("tmp")));
        server_ = std::make_unique<kv3test::HttpServer>(served());
        ASSERT_TRUE(server_->running()) << server_->error();
        orvex::sdl::retry_wait_steps = 1;
        SDL_FlushEvent(SDL_EVENT_QUIT);
    }

    void TearDown() override
    {
        MenuTest::TearDown();
        orvex::sdl::retry_wait_steps = 50;
        server_.reset();
        while (!env_.empty()) {
            env_.pop_back();
        }
    }

    fs::path served() const { return fs::path(folder("www")); }
    kv3test::HttpServer& server() const { return *server_; }

    // The catalog with one home, "github", whose release list is a served
    // file (a home's address is https or a file); the release v1.4.0 with its zip, its signed checksums and
    // `notes`; the zip holds the new copy: "game" and a manifest naming it.
    // `game` and `repo` name the game in the catalog and at its home.
    void publish(const std::string& notes = "## New\\n* a harbour", const std::string& game = "kv9",
                 const std::string& repo = "kv9-game")
    {
        const std::string catalog =
            R"({"revision":3,"homes":[{"key":"github","releases":"file://)" + (served() / "homes").string() + "/{repo}/{count}.json"
            + R"(","order":1}],"games":[{"key":")" + game + R"(","files":{"linux":"kv9-{version}.zip"}}]})";
        signed_file("catalog.json", catalog);

        const fs::path fresh = folder("new");
        if (!fs::exists(fresh)) {
            kv3test::write_file(fresh / "game", "new program");
            fs::permissions(fresh / "game", fs::perms(0755));
        }
        kv3test::write_file(fresh / "rewrought-files.sha256", manifest_of(fresh));
        fs::create_directories(served() / "v1.4.0");
        test_support::run_tool({"zip", "-q", "-r", "-X", (served() / "v1.4.0" / kPackage).string(), "."},
                               fresh.string());
        const std::string zip = kv3test::read_file(served() / "v1.4.0" / kPackage);
        signed_file("v1.4.0/SHA256SUMS", orvex::sha256_hex(zip.data(), zip.size()) + "  " + kPackage + "\n");

        const auto asset = [&](const std::string& name, std::uint64_t size) {
            return R"({"name":")" + name + R"(","size":)" + std::to_string(size) + R"(,"browser_download_url":")"
                   + server().url("/v1.4.0/" + name) + "\"}";
        };
        const std::string list =
            R"([{"tag_name":"v1.4.0","html_url":"https://host.example.org/kv9/v1.4.0","draft":false,)"
            R"("prerelease":false,"body":")" + notes + R"(","assets":[)" + asset(kPackage, zip.size()) + ","
            + asset("SHA256SUMS", 0) + "," + asset("SHA256SUMS.sig", 0) + "]}]";
        kv3test::write_file(served() / "homes" / repo / "20.json", list);
    }

    // A manifest naming every file of the folder but itself (made-up
    // checksums: only the names count).
    static std::string manifest_of(const fs::path& folder)
    {
        std::string manifest;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string name = fs::relative(entry.path(), folder).string();
            if (entry.is_regular_file() && name != "rewrought-files.sha256") {
                manifest += std::string(64, '0') + "  " + name + "\n";
            }
        }
        return manifest;
    }

    void signed_file(const std::string& path, const std::string& text) const
    {
        fs::create_directories((served() / path).parent_path());
        kv3test::write_file(served() / path, text);
        kv3test::write_file(served() / (path + ".sig"), key.sign(text) + "\n");
    }

    // The installed folder copy of v1.3.9, and the player's settings.
    void install_old_copy() const
    {
        kv3test::write_file(fs::path(folder("game")) / "game", "old program");
        kv3test::write_file(fs::path(folder("game")) / "rewrought-files.sha256", std::string(64, '0') + "  game\n");
        kv3test::write_file(fs::path(folder("data")) / "settings.ini", "my settings");
    }

    // Hooks of the game at v1.3.9, a folder copy with an update source that
    // backs up the settings and never starts this test program again.
    orvex::sdl::MenuHooks update_hooks()
    {
        orvex::sdl::MenuHooks made = hooks();
        made.version = "1.3.9";
        made.copy_kind = orvex::CopyKind::folder;
        orvex::sdl::UpdateSource& s = made.update_source;
        s.key = "kv9";
        s.repo = "kv9-game";
        s.tag_prefix = "v";
        s.tag = "v1.3.9";
        s.kind = orvex::CopyKind::folder;
        s.catalogs = {server().url("/catalog.json")};
        s.keys = {key.public_hex()};
        s.place = folder("game");
        s.program = "game";
        s.backup = {"settings.ini"};
        s.work_base = folder("base");
        s.allow_file = true;
        s.restarts_itself = true;
        return made;
    }

    // Frames until the start-up check is taken and no job runs; false
    // after 30 s.
    bool settle()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            state().frame();
            if (!state().startup_check && state().work_kind == orvex::sdl::GameMenu::Impl::Work::none) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // update.log's entries, each without its time stamp.
    std::vector<std::string> update_log() const
    {
        std::vector<std::string> entries;
        const std::string text = kv3test::read_file(fs::path(folder("data")) / orvex::kUpdateLogName);
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find('\n', start);
            const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            entries.push_back(line.size() > 20 ? line.substr(20) : line);
            start = end == std::string::npos ? text.size() : end + 1;
        }
        return entries;
    }

    // The quit requests waiting in SDL's queue.
    static int quit_events()
    {
        SDL_PumpEvents();
        SDL_Event events[8];
        return SDL_PeepEvents(events, 8, SDL_PEEKEVENT, SDL_EVENT_QUIT, SDL_EVENT_QUIT);
    }

    bool logged(const std::string& line) const
    {
        for (const std::string& l : lines) {
            if (l == line) {
                return true;
            }
        }
        return false;
    }

    kv3test::TestKey key;

private:
    std::vector<std::unique_ptr<kv3test::EnvVar>> env_;
    std::unique_ptr<kv3test::HttpServer> server_;
};

} // namespace menutest

#endif
