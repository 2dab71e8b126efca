#ifndef TESTS_SCREENS_SCREEN_FIXTURE_H
#define TESTS_SCREENS_SCREEN_FIXTURE_H

#include "screens/launcher.h"
#include "ui/text/text_fit.h"
#include "upgrades/releases/game_assets.h"
#include "upgrades/releases/game_verdict.h"
#include "upgrades/run_games.h"

#include <gtest/gtest.h>

#include <SDL3/SDL_process.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace screentest {

// Every character is size / 2 pixels wide (whole numbers) in both families; a
// line is size + 6 high. Round numbers make the cuts easy to check by hand.
class FixedMeasurer : public sdlfe::TextMeasurer {
public:
    int text_width(const std::string& text, int size, bool /*body*/) const override
    {
        int characters = 0;
        for (const char c : text) {
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
                ++characters;
            }
        }
        return characters * (size / 2);
    }
    int line_height(int size, bool /*body*/) const override { return size + 6; }
};

// One game of the table: the texts the screens read, its button text the
// heading and its title the name.
inline upgrades::update::CatalogGame catalog_row(const std::string& key, const std::string& name,
                                                 const std::string& tag_prefix, const std::string& heading,
                                                 const std::string& badge, const std::string& heading_badge,
                                                 std::vector<std::string> needs, int order)
{
    upgrades::update::CatalogGame row;
    row.key = key;
    row.name = name;
    row.tag_prefix = tag_prefix;
    row.program = key;
    row.heading = heading;
    row.badge = badge;
    row.heading_badge = heading_badge;
    row.needs = std::move(needs);
    row.order = order;
    row.title = name;
    row.button = heading;
    return row;
}

// The six fixed games and one more.
inline upgrades::update::Catalog fixed_games_catalog()
{
    using screentest::catalog_row;
    upgrades::update::Catalog catalog;
    catalog.games = {
        catalog_row("kv3", "Korvath 3", "", "KORVATH 3", "K3", "", {}, 1),
        catalog_row("qm", "Quillmoor", "", "QUILLMOOR", "QM", "QM+", {"kv3"}, 2),
        catalog_row("kv1", "Korvath 1 Rewoven", "kv1-", "KORVATH 1 REWOVEN", "K1", "", {"kv3", "qm"}, 3),
        catalog_row("kv1r", "Korvath 1", "", "KORVATH 1", "K1R", "", {}, 4),
        catalog_row("osr", "Osric", "", "OSRIC", "OS", "", {}, 5),
        catalog_row("osrm", "Osric Mod", "", "OSRIC MOD", "OM", "", {}, 6),
        catalog_row("vdr", "Vedra and the Very Long Name", "", "VEDRA AND THE VERY VERY LONG NAME", "VD", "", {}, 7),
    };
    return catalog;
}

// The games above as this run's games table.
inline void publish_games() { upgrades::update::publish_run_games(fixed_games_catalog()); }

// True when the table holds the games above alone, as in a fresh process. A
// table never loses a game, so after an earlier test of the same process
// published a longer one, a test of which indices name no game runs again in
// a process of its own (kv3test::run_this_test_alone).
inline bool fixed_games_alone() { return upgrades::update::game_count() == fixed_games_catalog().games.size(); }

// Every game of the table removed from the catalog: a run that shows no
// game (a table always holds the six fixed ones).
inline void publish_removed_games()
{
    upgrades::update::Catalog catalog = upgrades::update::this_run_catalog();
    for (upgrades::update::CatalogGame& game : catalog.games) {
        game.state = 2;
    }
    upgrades::update::publish_run_games(catalog);
}

// A status answer: its files' state, where they are, its note and version.
inline orvex::GameStatus status_of(int files_state, const std::string& files_where = "", const std::string& note = "",
                                   const std::string& version = "")
{
    orvex::GameStatus status;
    status.files_state = files_state;
    status.files_where = files_where;
    status.note = note;
    status.version = version;
    return status;
}

// A release check of the game in `state` that chose the release `tag`; with
// a size, the release holds the game's package of that size for this
// computer.
inline upgrades::update::GameVerdict checked(int state, const std::string& tag, int game = 0, std::uint64_t size = 0)
{
    upgrades::update::GameVerdict verdict;
    verdict.state = state;
    verdict.release.tag = tag;
    if (size > 0) {
        verdict.release.assets.push_back(
            {upgrades::update::first_asset_name(game, tag, verdict.platform), "https://example.test/package", size});
    }
    return verdict;
}

// A launcher measured with the fixed advances, over the games above.
// Makes <write_dir>/install the launcher's own copy of the main game's
// original files, beside the launcher's install of the game, so that
// unlinked_install(0) names it; an empty write_dir takes that copy away.
inline std::string own_main_game_files(sdlfe::Launcher& launcher, const std::filesystem::path& write_dir)
{
    launcher.games[0].record_found = !write_dir.empty();
    launcher.installs.kv3_install = {};
    if (write_dir.empty()) {
        return "";
    }
    const std::filesystem::path folder = write_dir / "install";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "kv3-install.txt") << "x\n";
    launcher.options.write_dir = write_dir.string();
    launcher.installs.kv3_install.found = true;
    launcher.installs.kv3_install.folder = folder.string();
    return folder.string();
}

// Ends every game still running in the launcher's slots and frees them, as
// a test that started real processes must before it ends.
inline void end_running_games(sdlfe::Launcher& launcher)
{
    for (sdlfe::RunningGame& game : launcher.running.testing_slots()) {
        if (game.process != nullptr) {
            SDL_KillProcess(game.process, true);
            SDL_WaitProcess(game.process, true, nullptr);
            SDL_DestroyProcess(game.process);
            game = sdlfe::RunningGame{};
        }
    }
}

class ScreenTest : public ::testing::Test {
protected:
    ScreenTest() : launcher(sdlfe::LauncherOptions{})
    {
        publish_games();
        launcher.title_text.ui = &measurer;
        launcher.body_text.ui = &measurer;
    }

    // The number of lines a text takes at that size and width, as the fitting
    // counts them.
    int lines_of(const std::string& text, int size, int width) const
    {
        return static_cast<int>(
            sdlfe::wrap_lines(text, width * 24 / 25, [this, size](const std::string& piece) {
                return measurer.text_width(piece, size, false);
            }).size());
    }

    FixedMeasurer measurer;
    sdlfe::Launcher launcher;
};

// n words of seven characters and a space each.
inline std::string words(int count, const std::string& stem = "word")
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        std::string number = std::to_string(i % 1000);
        text += (i ? " " : "") + stem + std::string(3 - number.size(), '0') + number;
    }
    return text;
}

} // namespace screentest

#endif
