/*
 * Tests how picker_start chooses the folder a file picker opens in for a game. A PlaceHost
 * describes the machine, and its platform field 0, 1 or 2 selects the Windows, macOS or Linux
 * place order. The host supplies folders and, on Windows and macOS, callbacks that look up setup
 * folders or app bundles by id. Each test builds folders and program files in a scratch directory
 * and checks both the chosen start and the why text naming the place. program_in_place and the
 * game_places table are also checked directly.
 */
#include "ui/pickers/picker_places.h"

#include "tests/support/ui_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sdlfe::pickers_detail::PickerStart;
using sdlfe::pickers_detail::PlaceGame;
using sdlfe::pickers_detail::PlaceHost;
using sdlfe::pickers_detail::picker_start;

// Creates the parent folders, then a one-byte file, so a program file exists where the lookup will
// search.
void touch(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

class PickerPlaces : public ::testing::Test {
protected:
    // at only builds a path; folder also creates it and returns it as a string.
    fs::path at(const std::string& relative) const { return scratch.path() / relative; }
    std::string folder(const std::string& relative) const
    {
        fs::create_directories(at(relative));
        return at(relative).string();
    }

    uitest::Scratch scratch;
    const PlaceGame kv3{"kv3", "Korvath 3", "kv3"};
    // osrm's key matches no row in game_places, so it stands for a game without setup ids.
    const PlaceGame osrm{"osrm", "Ostrand Remastered", "osrm"};
};

TEST_F(PickerPlaces, LinuxOrder)
{
    struct Case {
        const char* name;
        std::vector<std::string> folders;
        std::string family;
        std::string home;
        std::string start;
        std::string why;
    };
    // Linux order: the family folder's game folder, then the family folder, then home. A trailing
    // slash on family is not doubled, and an empty family is skipped.
    const std::string family = at("Hexfall").string();
    const std::string home = at("home").string();
    const Case cases[] = {
        {"game folder", {"Hexfall/Korvath 3", "home"}, family, home, family + "/Korvath 3/",
         "the family folder's game folder"},
        {"family folder", {"Hexfall", "home"}, family, home, family + "/", "the family folder"},
        {"family with a slash", {"Hexfall"}, family + "/", home, family + "/", "the family folder"},
        {"home", {"home"}, family, home, home + "/", "home"},
        {"nothing", {}, family, home, "", "none of its places exists: the picker's own"},
        {"no family named", {"home"}, "", home, home + "/", "home"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's folders, so each case sees only its own.
        fs::remove_all(at("Hexfall"));
        fs::remove_all(at("home"));
        for (const std::string& f : c.folders) {
            folder(f);
        }
        PlaceHost host;
        host.platform = 2;
        host.family = c.family;
        host.home = c.home;
        // A start folder ends in "/", while an empty start leaves the picker at its own default,
        // as the why text says.
        const PickerStart got = picker_start(kv3, host);
        EXPECT_EQ(got.start, c.start);
        EXPECT_EQ(got.why, c.why);
    }
}

TEST_F(PickerPlaces, WindowsOrder)
{
    const std::string setup_dir = folder("setup");
    const std::string user = folder("user");
    const std::string all = folder("all");
    const std::string family = folder("family");
    std::vector<std::string> asked;
    PlaceHost host;
    host.platform = 0;
    // Records every id asked about and returns the same setup folder for each.
    host.setup_location = [&](std::string_view id) {
        asked.emplace_back(id);
        return setup_dir;
    };
    host.user_programs = user;
    host.all_programs = all;
    host.family = family;

    // The setup's folder counts only when it holds the program.
    PickerStart got = picker_start(kv3, host);
    // kv3's row has two setup ids, so both are looked up; the setup folder doesn't hold kv3.exe
    // yet, so the family folder wins.
    EXPECT_EQ(asked.size(), 2u) << "both of the main game's setups are asked";
    EXPECT_EQ(got.why, "the recorded family folder");
    // Windows starts get a backslash appended, even after a path built with forward slashes.
    EXPECT_EQ(got.start, family + "\\");

    struct Step {
        const char* make;
        std::string start;
        std::string why;
    };
    // kv3's first setup id, used only to build the expected why text of the last step.
    const std::string kv3_row_id = sdlfe::pickers_detail::game_places().front().setup_ids.front().data();
    // Each step adds a place that ranks above every earlier one. A folder that holds the program
    // yields the program's own path; any other folder yields the folder plus a backslash.
    const Step steps[] = {
        {"family/Korvath 3", family + "/Korvath 3\\", "the recorded family folder's game folder"},
        {"all/Korvath 3 Rewrought/kv3.exe", all + "/Korvath 3 Rewrought/kv3.exe", "an earlier Setup's folder"},
        {"user/Korvath 3 Rewrought", user + "/Korvath 3 Rewrought\\", "an earlier Setup's folder"},
        {"all/Hexfall/Korvath 3", all + "/Hexfall/Korvath 3\\", "the family folder (all users)"},
        {"user/Hexfall/Korvath 3/kv3.exe", user + "/Hexfall/Korvath 3/kv3.exe", "the family folder (only for me)"},
        {"setup/kv3.exe", setup_dir + "/kv3.exe", "its Setup " + kv3_row_id},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.make);
        const fs::path made = at(step.make);
        if (made.extension() == ".exe") {
            touch(made);
        } else {
            fs::create_directories(made);
        }
        got = picker_start(kv3, host);
        EXPECT_EQ(got.start, step.start);
        EXPECT_EQ(got.why, step.why);
    }

    // A game without a row skips the setups and the installed names.
    asked.clear();
    got = picker_start(osrm, host);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(got.why, "the recorded family folder");

    // With only all_programs set, Program Files itself is the fallback start.
    PlaceHost bare;
    bare.platform = 0;
    bare.all_programs = all;
    got = picker_start(osrm, bare);
    EXPECT_EQ(got.start, all + "\\");
    EXPECT_EQ(got.why, "Program Files");
}

TEST_F(PickerPlaces, MacosOrder)
{
    const std::string system_apps = folder("Applications");
    const std::string home = folder("home");
    const std::string family = folder("family");
    const std::string elsewhere = at("Downloads/Korvath 3.app").string();
    const std::string in_system = at("Applications/Korvath 3.app").string();
    const std::string broken = at("Applications/Broken.app").string();
    // Both bundles hold kv3 under Contents/MacOS; Broken.app is an empty bundle.
    touch(fs::path(elsewhere) / "Contents/MacOS/kv3");
    touch(fs::path(in_system) / "Contents/MacOS/kv3");
    fs::create_directories(broken);

    std::vector<std::string> apps;
    PlaceHost host;
    host.platform = 1;
    host.bundle_apps = [&](std::string_view id) {
        // Checks the bundle id looked up for kv3 and returns whatever apps the current case set.
        EXPECT_EQ(id, "com.hexfall.kv3");
        return apps;
    };
    host.system_apps = system_apps;
    host.home = home;
    host.family = family;

    struct Case {
        const char* name;
        std::vector<std::string> apps;
        std::string start;
        std::string why;
    };
    // A bundle under Applications is preferred; otherwise the first listed bundle that holds the
    // program wins, and bundles without it are skipped.
    const Case cases[] = {
        {"an app in Applications wins", {broken, elsewhere, in_system}, in_system, "its bundle id"},
        {"else the first that holds the program", {broken, elsewhere}, elsewhere, "its bundle id"},
        // Applications itself is the last place; the app in it is the start.
        {"no app: Applications", {broken}, in_system, "Applications"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        apps = c.apps;
        const PickerStart got = picker_start(kv3, host);
        EXPECT_EQ(got.start, c.start);
        EXPECT_EQ(got.why, c.why);
    }

    apps.clear();
    fs::create_directories(at("family/Korvath 3"));
    // With no bundles, the recorded family folder's game folder wins over Applications.
    EXPECT_EQ(picker_start(kv3, host).why, "the recorded family folder's game folder");
    // Inside a place the app bundle that holds the program is the start.
    touch(at("Applications/Hexfall/Korvath 3/Korvath 3.app/Contents/MacOS/kv3"));
    // The family folder under Applications ranks above the recorded one, and inside it the bundle
    // holding the program, not the folder, is the start.
    const PickerStart got = picker_start(kv3, host);
    EXPECT_EQ(got.start, at("Applications/Hexfall/Korvath 3/Korvath 3.app").string());
    EXPECT_EQ(got.why, "the family folder");
}

TEST_F(PickerPlaces, ProgramInPlace)
{
    touch(at("win/kv3.exe"));
    touch(at("mac/Other.app/Contents/MacOS/osr"));
    touch(at("mac/Korvath.APP/Contents/MacOS/kv3"));
    touch(at("mac/Korvath 3.app/Contents/MacOS/kv3"));
    touch(at("linux/kv3"));
    struct Case {
        const char* folder;
        int platform;
        std::string want;
    };
    // Windows finds kv3.exe directly, and macOS expects Korvath 3.app. Platform 2 gives empty even
    // though linux/kv3 exists, and a missing folder gives empty.
    const Case cases[] = {
        {"win", 0, at("win/kv3.exe").string()},
        {"linux", 0, ""},
        {"mac", 1, at("mac/Korvath 3.app").string()},
        {"linux", 2, ""},
        {"missing", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + std::to_string(c.platform));
        EXPECT_EQ(sdlfe::pickers_detail::program_in_place(at(c.folder).string(), c.platform, "kv3"), c.want);
    }
}

TEST(GamePlaces, SixRowsWithTheirSetupCounts)
{
    const auto& places = sdlfe::pickers_detail::game_places();
    // The six rows come in a fixed key order; only the first, kv3, has two setup ids, and every id
    // is braced text ending in _is1.
    ASSERT_EQ(places.size(), 6u);
    const char* keys[] = {"kv3", "qm", "kv1", "kv1r", "osr", "vdr"};
    for (std::size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(places[i].key, keys[i]);
        EXPECT_EQ(places[i].setup_ids.size(), i == 0 ? 2u : 1u);
        for (std::string_view id : places[i].setup_ids) {
            EXPECT_TRUE(id.starts_with("{") && id.ends_with("}_is1")) << id;
        }
    }
}

} // namespace
