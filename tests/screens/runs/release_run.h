// Whole runs of the built launcher that install and update several games
// from release lists and packages served on 127.0.0.1, listed in a
// SHA256SUMS signed by a key made for the test. The test game is every
// game's program; it answers its status with its files set up.
#ifndef TESTS_SCREENS_RUNS_RELEASE_RUN_H
#define TESTS_SCREENS_RUNS_RELEASE_RUN_H

#include "games/install/install.h"
#include "net/keys/trusted_keys.h"
#include "orvex/checks/sha256.h"
#include "tests/support/build_paths.h"
#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/http_server.h"
#include "tests/support/launcher_run.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_game.h"
#include "tests/support/test_key.h"
#include "upgrades/catalog/builtin_catalog.h"
#include "upgrades/releases/game_assets.h"
#include "upgrades/run_games.h"
#include "upgrades/versions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace screentest {

class ReleaseRun : public ::testing::Test {
protected:
    using Env = std::map<std::string, std::string>;

    void SetUp() override
    {
        ASSERT_FALSE(temp_.path().empty());
        std::filesystem::create_directories(www());
        std::filesystem::create_directories(run() / "tmp");
        server_ = std::make_unique<kv3test::HttpServer>(www());
        ASSERT_TRUE(server_->running()) << server_->error();
    }

    std::filesystem::path www() const { return temp_.path() / "www"; }
    std::filesystem::path run() const { return temp_.path() / "run"; }

public:
    // The built-in catalog's entry of the game.
    static const upgrades::update::CatalogGame& game(const std::string& key)
    {
        for (const upgrades::update::CatalogGame& row : upgrades::update::builtin_catalog().games) {
            if (row.key == key) {
                return row;
            }
        }
        ADD_FAILURE() << "no game " << key;
        return upgrades::update::builtin_catalog().games.front();
    }

protected:
    // Where the launcher keeps the game's copy, and its program there.
    std::filesystem::path copy_of(const std::string& key) const { return run() / "games" / game(key).name; }
    std::filesystem::path program_of(const std::string& key) const
    {
        return copy_of(key) / "squashfs-root/usr/bin" / game(key).program;
    }

    // The tag the copy's install record names, "" without one.
    std::string installed_tag(const std::string& key) const
    {
        std::istringstream record(kv3test::read_file(copy_of(key) / "rewrought-game.txt"));
        for (std::string line; std::getline(record, line);) {
            if (line.rfind("tag=", 0) == 0) {
                return line.substr(4);
            }
        }
        return {};
    }

    // Game `key`'s release `tag`: its AppImage unpacks the test game, which
    // says its files are set up in the copy's "files", listed in a signed
    // SHA256SUMS. A `damaged` package is served in place of the listed one.
    // Gives its release list entry; releases_ keeps the release as read.
    std::string release(const std::string& key, const std::string& tag, bool damaged = false)
    {
        const upgrades::update::CatalogGame& row = game(key);
        const std::filesystem::path source = temp_.path() / ("package-" + tag) / row.program;
        const std::string script = "ask status\nstatus {\"game\": \"" + kit_key(key) +
                                   "\", \"files\": {\"state\": \"ready\", \"where\": \"" +
                                   (copy_of(key) / "files").string() + "\"}, \"setup\": 2, \"version\": \"" +
                                   upgrades::update::version_of_tag(tag) + "\"}\n";
        kv3test::make_test_game(source, script, tag);
        const std::string package = kv3test::test_game_appimage(source, tag);
        const std::string name = upgrades::update::fill_asset_template(row.assets[2], tag, row.tag_prefix);
        const std::string sums = digest(package) + "  " + name + "\n";
        const std::string signature = key_.sign(sums) + "\n";
        const std::string served = damaged ? package.substr(0, package.size() - 1) + "#" : package;
        kv3test::write_file(www() / tag / name, served);
        kv3test::write_file(www() / tag / "SHA256SUMS", sums);
        kv3test::write_file(www() / tag / "SHA256SUMS.sig", signature);
        upgrades::update::Release& listed = releases_[tag];
        listed.tag = tag;
        listed.from_first_home = 1;
        listed.assets.clear();
        const auto asset = [&](const std::string& file, std::size_t size) {
            listed.assets.push_back({file, server_->url("/" + tag + "/" + file), size});
            return "{\"name\": \"" + file + "\", \"browser_download_url\": \"" + server_->url("/" + tag + "/" + file) +
                   "\", \"size\": " + std::to_string(size) + "}";
        };
        return "{\"tag_name\": \"" + tag + "\", \"body\": \"Notes of " + tag + ".\", \"assets\": [" +
               asset(name, package.size()) + ", " + asset("SHA256SUMS", sums.size()) + ", " +
               asset("SHA256SUMS.sig", signature.size()) + "]}";
    }

    // The game's release `tag` (served by release()) installed by the
    // install the launcher's job runs, into the game's folder.
    void install_now(const std::string& key, const std::string& tag)
    {
        const kv3test::EnvVar local("KV3_DOWNLOAD_LOCAL_HTTP", std::string("1"));
        const kv3test::EnvVar tmp("TMPDIR", (run() / "tmp").string());
        upgrades::update::publish_run_games(upgrades::update::builtin_catalog());
        upgrades::update::clear_key_changes();
        upgrades::update::add_keys({key_.public_hex()});
        upgrades::update::Game index = 0;
        ASSERT_TRUE(upgrades::update::find_game(key, index));
        const sdlfe::games::Done done =
            sdlfe::games::install_release(copy_of(key).string(), index, releases_.at(tag), {}, nullptr, true);
        upgrades::update::clear_key_changes();
        ASSERT_TRUE(done.ok) << done.message;
        ASSERT_EQ(installed_tag(key), tag);
    }

    // A file of the player's in the game's copy, which every update keeps.
    void players_file(const std::string& key) const
    {
        kv3test::write_file(copy_of(key) / "user-data/save.txt", "the player's " + key);
    }

    // The copy of the game is whole at `tag`: its record, its program's
    // package and the player's file agree, and no work folder is left.
    void whole_at(const std::string& key, const std::string& tag) const
    {
        SCOPED_TRACE(key);
        EXPECT_EQ(installed_tag(key), tag);
        EXPECT_EQ(kv3test::read_file(copy_of(key) / "squashfs-root/tag.txt"), tag + "\n");
        EXPECT_TRUE(std::filesystem::exists(program_of(key)));
        EXPECT_EQ(kv3test::read_file(copy_of(key) / "user-data/save.txt"), "the player's " + key);
        for (const char* work : {".rewrought-part", ".rewrought-old", ".rewrought-gone"}) {
            EXPECT_FALSE(std::filesystem::exists(copy_of(key) / work)) << work;
        }
    }

    // What every run is given: the games' release list, the launcher's own
    // (empty unless `launcher_release` is given), the trusted key, the games
    // folder and a catalog whose original files would come from this
    // machine. The run holds its frames until the checks and jobs are over.
    Env environment(const std::vector<std::string>& releases, const std::string& launcher_release = {})
    {
        std::string list;
        for (const std::string& entry : releases) {
            list += (list.empty() ? "" : ", ") + entry;
        }
        kv3test::write_file(www() / "releases.json", "[" + list + "]");
        kv3test::write_file(www() / "launcher.json", "[" + launcher_release + "]");
        std::string catalog = upgrades::update::builtin_catalog_json();
        for (const std::string host : {"https://archive.org/download/", "https://hexfall.games/originals/"}) {
            for (std::size_t at = catalog.find(host); at != std::string::npos; at = catalog.find(host, at)) {
                catalog.replace(at, host.size(), "file://" + (www() / "originals").string() + "/");
            }
        }
        kv3test::write_file(temp_.path() / "games.json", catalog);
        kv3test::write_file(run() / "write/catalog/keys.txt", key_.public_hex() + "\n");
        return {
            {"KV3_GAMES_API", server_->url("/releases.json")},
            {"KV3_UPDATE_API", server_->url("/launcher.json")},
            {"KV3_BUILTIN_CATALOG_FILE", (temp_.path() / "games.json").string()},
            {"KV3_DOWNLOAD_LOCAL_HTTP", "1"},
            {"KV3_GAMES_DIR", (run() / "games").string()},
            {"KV3_LAUNCHER_MUTE", "1"},
            {"KV3_LAUNCHER_FRAMES", "3"},
            {"KV3_LAUNCHER_FRAMES_HOLD", "checks"},
            {"TMPDIR", (run() / "tmp").string()},
        };
    }

    // A run of the launcher; one that does not end by itself is stopped,
    // and fails.
    kv3test::LauncherOutcome launch(const Env& env)
    {
        return kv3test::run_launcher_in(run(), {}, env, {"/usr/bin/timeout", "120"});
    }

    // A run that dies by SIGKILL just before the rename after the first
    // `after` renames whose paths hold `watched`. Gives true when it died
    // there; `stopped_at` then holds the rename it never took.
    bool launch_killed(Env env, const std::string& watched, int after, std::string* stopped_at = nullptr)
    {
        const std::filesystem::path note = temp_.path() / "killed-at.txt";
        std::error_code ec;
        std::filesystem::remove(note, ec);
        env["LD_PRELOAD"] = kv3test::binary_dir() + "/tests/libkill_at_rename.so";
        env["KV3TEST_KILL_RENAME"] = watched;
        env["KV3TEST_KILL_AFTER"] = std::to_string(after);
        env["KV3TEST_KILL_NOTE"] = note.string();
#if defined(__SANITIZE_ADDRESS__)
        // The preloaded library comes before the sanitizer's runtime.
        env["ASAN_OPTIONS"] = "detect_leaks=0:verify_asan_link_order=0";
#endif
        const kv3test::LauncherOutcome outcome = launch(env);
        const std::string where = kv3test::read_file(note);
        if (stopped_at != nullptr) {
            *stopped_at = where;
        }
        // timeout ends as its program did, by the same signal (-1 here).
        return outcome.exit_code == -1 && !where.empty();
    }

    // The log's lines that begin with `start`, in order.
    static std::vector<std::string> lines_of(const std::string& log, const std::string& start)
    {
        std::vector<std::string> lines;
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(start, 0) == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    // The lines that start a job meter: "LABEL: PARTS (N MB in all)".
    static std::vector<std::string> meters_started(const std::string& log)
    {
        const std::string end = " in all)";
        std::vector<std::string> started;
        for (const std::string& line : lines_of(log, "kv3: launcher: job: ")) {
            if (line.size() > end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0 &&
                line.find(" left out: ") == std::string::npos) {
                started.push_back(line);
            }
        }
        return started;
    }

    // One meter, `label`, started with `first_part` and ended once, over
    // jobs whose work screens came one after another as `titles` lists them.
    static void expect_one_meter_over(const std::string& log, const std::string& label,
                                      const std::string& first_part, const std::vector<std::string>& titles)
    {
        const std::vector<std::string> meters = meters_started(log);
        ASSERT_EQ(meters.size(), 1u) << log;
        EXPECT_EQ(meters[0].rfind("kv3: launcher: job: " + label + ": " + first_part + " ", 0), 0u) << meters[0];
        const std::vector<std::string> ended = lines_of(log, "kv3: launcher: job: ended at ");
        ASSERT_EQ(ended.size(), 1u) << log;
        EXPECT_NE(ended[0].find(": " + label + " | "), std::string::npos) << ended[0];
        std::size_t last = 0;
        for (const std::string& title : titles) {
            const std::size_t at = log.find("kv3: launcher: work: " + title + "\n");
            ASSERT_NE(at, std::string::npos) << title << "\n" << log;
            EXPECT_GT(at, last) << title;
            last = at;
        }
    }

    static std::string digest(const std::string& data) { return orvex::sha256_hex(data.data(), data.size()); }

    // The name a game's status gives for itself.
    static std::string kit_key(const std::string& key)
    {
        static const std::map<std::string, std::string> kits = {
            {"kv3", "korv3"}, {"qm", "korv3-qm"}, {"kv1", "korv1-rewoven"},
            {"kv1r", "korv1"}, {"osr", "ostrand"}, {"vdr", "vendral"},
        };
        const auto found = kits.find(key);
        return found == kits.end() ? key : found->second;
    }

    kv3test::TempFolder temp_;
    kv3test::TestKey key_;
    std::map<std::string, upgrades::update::Release> releases_;
    std::unique_ptr<kv3test::HttpServer> server_;
};

} // namespace screentest

#endif
