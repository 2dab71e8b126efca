// What a picked path stands for: the place to look at and the file handed
// on to the game's look_hook, for folders, missing paths, disc images,
// archives, the marker and other files, names in UTF-8 among them, under
// the usual locale and under a Latin-1 one made at test time, in which the
// bytes of UTF-8 letters are letters of their own.
#include "orvex/setup/look/place_for_pick.h"

#include "tests/support/env_var.h"
#include "tests/support/folder_fixture.h"
#include "tests/support/kit_sample_game.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <filesystem>
#include <string>

namespace {

constexpr const char* kLatin1 = "de_DE.ISO-8859-1";

// Puts the locale of LC_CTYPE back at the end of a test.
class CtypeLocale {
public:
    CtypeLocale() : was_(std::setlocale(LC_CTYPE, nullptr)) {}
    ~CtypeLocale() { std::setlocale(LC_CTYPE, was_.c_str()); }
    CtypeLocale(const CtypeLocale&) = delete;
    CtypeLocale& operator=(const CtypeLocale&) = delete;

private:
    std::string was_;
};

class PlaceForPick : public test_support::FolderTest {};

TEST_F(PlaceForPick, ImagesArchivesAndMarkersAreLookedAtAsTheyAre)
{
    struct Row {
        const char* picked;
        bool look_hook;
        // "picked" for the picked path, "folder" for the folder holding it.
        const char* place;
        bool handed_on;
    };
    const Row rows[] = {
        {"Sample Quest", false, "picked", false},
        {"Sample Quest", true, "picked", false},
        {"missing.exe", true, "picked", false},
        {"in/GAME.ISO", true, "picked", false},
        {"in/x.Cue", true, "picked", false},
        {"in/track.BIN", false, "picked", false},
        {"in/disc.img", false, "picked", false},
        {"in/a.tar.gz", true, "picked", false},
        {"in/b.7z", true, "picked", false},
        {"in/c.ZIP", false, "picked", false},
        {"in/SAMPLE.EXE", true, "picked", false},
        {"in/sample.exe", false, "picked", false},
        // A name of four bytes or less is no image by its end.
        {"in/.bin", true, "folder", true},
        {"in/play.exe", false, "folder", false},
        {"in/play.exe", true, "folder", true},
        {"in/readme.iso.txt", true, "folder", true},
        // Bytes above 127 are compared as they are.
        {"in/SPIELSTART-ä.EXE", false, "picked", false},
        {"in/SPIELSTART-Ä.EXE", true, "folder", true},
        {"in/Spiel für Straße.EXE", true, "folder", true},
        {"in/Überspiel.ISO", true, "picked", false},
        {"in/\xC4\xD6.ISO", false, "picked", false},
        {"in/\xC4\xD6.EXE", true, "folder", true},
    };
    std::filesystem::create_directories(path("Sample Quest"));
    for (const Row& row : rows) {
        if (std::string(row.picked).starts_with("in/")) {
            write(row.picked, "bytes");
        }
    }
    std::filesystem::create_directories(path("locales"));
    test_support::run_tool({"localedef", "-i", "de_DE", "-f", "ISO-8859-1", path("locales") + "/" + kLatin1},
                           path(""));
    const kv3test::EnvVar locales("LOCPATH", path("locales"));
    const CtypeLocale restored;
    for (const char* locale : {"C", kLatin1}) {
        ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr) << locale;
        SCOPED_TRACE(locale);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.picked) + (row.look_hook ? ", with a look hook" : ""));
            orvex::sdl::Game game = kv3test::sample_game();
            game.probes.markers.push_back("spielstart-ä.exe");
            if (row.look_hook) {
                game.look_hook = [](const std::string&, orvex::Found*) { return false; };
            }
            const std::string picked = path(row.picked);
            std::string place = "stale";
            std::string handed_on = "stale";
            orvex::sdl::detail::place_for_pick(game, picked, place, handed_on);
            const std::string folder = std::filesystem::path(picked).parent_path().string();
            EXPECT_EQ(place, std::string(row.place) == "picked" ? picked : folder);
            EXPECT_EQ(handed_on, row.handed_on ? picked : "");
        }
    }
    // The Latin-1 locale does bite: a lead byte of "ä" in UTF-8 is "Ã" there.
    // (Volatile, or the compiler folds the call as the C locale would.)
    volatile int lead = 0xC3;
    EXPECT_EQ(std::tolower(lead), 0xE3);
}

TEST_F(PlaceForPick, ABareFileNameStandsForTheWorkingFolder)
{
    orvex::sdl::Game game = kv3test::sample_game();
    write("play.exe", "bytes");
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(path(""));
    std::string place;
    std::string handed_on;
    orvex::sdl::detail::place_for_pick(game, "play.exe", place, handed_on);
    std::filesystem::current_path(was);
    EXPECT_EQ(place, ".");
    EXPECT_EQ(handed_on, "");
}

} // namespace
