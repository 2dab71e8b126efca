// What the tests of the setup's needs steps share: the kit download
// fixture (its own folder as TMPDIR, the test HTTP server with plain http
// to it allowed), a home folder and a data home in the test's folder so
// that the family folder lies there too, the sample game with its two
// needs and a third, zips of a needed game's files, and a Screen that keeps its log.
#ifndef TESTS_ORVEX_SETUP_NEEDS_SETUP_FIXTURE_H
#define TESTS_ORVEX_SETUP_NEEDS_SETUP_FIXTURE_H

#include "orvex/checks/sha256.h"
#include "orvex/data/portable.h"
#include "orvex/originals/original_sources.h"
#include "orvex/sdl/theme/theme.h"
#include "orvex/setup/screen/screen.h"
#include "tests/orvex/setup/screen_fixture.h"
#include "tests/orvex/update/download_fixture.h"
#include "tests/support/kit_sample_game.h"
#include "tests/support/zip_maker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace setup_needs_test {

class NeedsSetupTest : public kit_download_test::KitDownloadTest {
protected:
    void SetUp() override
    {
        KitDownloadTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        orvex::set_portable_state({});
        std::filesystem::create_directories(home());
        std::filesystem::create_directories(folder() / "data");
        set_env("HOME", home().string());
        set_env("XDG_DATA_HOME", (folder() / "data").string());
        // The sample game's two needs and a third the tests' catalogs offer
        // nothing for.
        game = kv3test::sample_game_with_needs();
        game.needs.push_back(kv3test::sample_need("sample-voices", "Sample Voices", "3.0"));
        options.headless = true;
        options.download_folder = downloads().string();
    }

    void TearDown() override
    {
        screen.reset();
        KitDownloadTest::TearDown();
    }

    std::filesystem::path home() const { return folder() / "home"; }
    // Where the needed games' files are installed: "<family>/<name>/install".
    std::filesystem::path family() const { return home() / "Hexfall"; }
    std::filesystem::path downloads() const { return folder() / "downloads"; }
    std::filesystem::path needs_folder() const { return downloads() / "orvex-original-sample-needs"; }

    // A zip at `path` of needed game `key`'s files: its key file (naming
    // `named`, the game itself unless given) and a data file.
    static void make_need_zip(const std::filesystem::path& path, const std::string& key, std::string named = {})
    {
        if (named.empty()) {
            named = key;
        }
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(kv3test::make_zip(path, {{kv3test::sample_need_key_file(key), named + " 1.0\n"},
                                             {"data/tune.bin", std::string(3000, 'm')}}));
    }

    // A served zip of `key`'s files at "/<name>", offered under `note`.
    orvex::OriginalSource serve_need_zip(const std::string& key, const std::string& name, const std::string& note = {})
    {
        make_need_zip(served() / name, key);
        return source_of(served() / name, server().url("/" + name), note);
    }

    // An offered source for the file at `path`, fetched from `url`.
    static orvex::OriginalSource source_of(const std::filesystem::path& path, const std::string& url,
                                           const std::string& note = {})
    {
        orvex::OriginalSource source;
        source.url = url;
        source.sha256 = orvex::sha256_file(path.string());
        source.name = path.filename().string();
        source.note = note;
        source.size = std::filesystem::file_size(path);
        return source;
    }

    // A new Screen of `game` with `options`, its log kept in `lines`, one
    // row per need.
    orvex::sdl::Screen& make_screen()
    {
        setup_screen_test::remake_screen(screen, game, theme, options, lines).rows.resize(game.needs.size());
        return *screen;
    }

    orvex::sdl::Game game;
    orvex::sdl::Theme theme;
    orvex::sdl::SetupOptions options;
    std::vector<std::string> lines;
    std::unique_ptr<orvex::sdl::Screen> screen;
};

} // namespace setup_needs_test

#endif
