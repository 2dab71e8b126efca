#ifndef TESTS_SCREENS_SCREEN_FIXTURE_H
#define TESTS_SCREENS_SCREEN_FIXTURE_H

#include "screens/launcher.h"
#include "ui/text_fit.h"
#include "upgrades/standins.h"

#include <gtest/gtest.h>

#include <string>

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

// The six fixed games and one more, as this run's games table.
inline void publish_games()
{
    upgrades::update::Catalog catalog;
    catalog.games = {
        {"kv3", "Korvath 3", "", "", "kv3", "KORVATH 3", "K3", "", {}, 1},
        {"qm", "Quillmoor", "", "", "qm", "QUILLMOOR", "QM", "QM+", {"kv3"}, 2},
        {"kv1", "Korvath 1 Rewoven", "", "kv1-", "kv1", "KORVATH 1 REWOVEN", "K1", "", {"kv3", "qm"}, 3},
        {"kv1r", "Korvath 1", "", "", "kv1r", "KORVATH 1", "K1R", "", {}, 4},
        {"osr", "Osric", "", "", "osr", "OSRIC", "OS", "", {}, 5},
        {"osrm", "Osric Mod", "", "", "osrm", "OSRIC MOD", "OM", "", {}, 6},
        {"vdr", "Vedra and the Very Long Name", "", "", "vdr", "VEDRA AND THE VERY VERY LONG NAME", "VD", "", {}, 7},
    };
    upgrades::update::publish_run_games(catalog);
}

// A launcher measured with the fixed advances, over the games above.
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
