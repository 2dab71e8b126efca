/*
 * Tests choose_launcher_fonts, which gets the title font from a chooser given the assets folder.
 * For the small lines it takes font_body.ttf from that folder when the file exists and otherwise
 * asks the chooser a second time, logging both results to standard output. The choose helper
 * injects a chooser that records each folder it receives and returns a fixed answer, and it
 * captures the log.
 */
#include "ui/fonts/launcher_fonts.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using kv3test::TempFolder;

struct Chosen {
    sdlfe::LauncherFonts fonts;
    std::vector<std::string> asked;  // the assets folders the chooser was given
    std::string log;
};

Chosen choose(const std::string& assets, const std::string& answer)
{
    Chosen chosen;
    testing::internal::CaptureStdout();
    chosen.fonts = sdlfe::choose_launcher_fonts(assets, [&](const std::string& folder) {
        chosen.asked.push_back(folder);
        return answer;
    });
    // Flushed so that output still held in the stdio buffer becomes part of the capture.
    std::fflush(stdout);
    chosen.log = testing::internal::GetCapturedStdout();
    return chosen;
}

TEST(LauncherFonts, BodyFontFromTheAssetsFolder)
{
    TempFolder temp;
    // Only the file's presence matters; its bytes are not a font.
    std::ofstream(temp.path() / "font_body.ttf") << "any bytes";
    const Chosen chosen = choose(temp.path().string(), "/fonts/title.ttf");
    const std::string body = (temp.path() / "font_body.ttf").string();
    EXPECT_EQ(chosen.fonts.title, "/fonts/title.ttf");
    EXPECT_EQ(chosen.fonts.body, body);
    EXPECT_EQ(chosen.asked, std::vector<std::string>{temp.path().string()});
    EXPECT_EQ(chosen.log, "kv3: launcher: font /fonts/title.ttf\n"
                          "kv3: launcher: small lines' font " + body + "\n");
    EXPECT_GE(chosen.fonts.search_ms, 0.0);
}

TEST(LauncherFonts, SearchRunsAgainForTheBody)
{
    TempFolder temp;
    const Chosen without_body = choose(temp.path().string(), "/fonts/title.ttf");
    EXPECT_EQ(without_body.fonts.body, "/fonts/title.ttf");
    // With no font_body.ttf yet, the chooser is asked twice with the same folder and the body
    // reuses its answer.
    EXPECT_EQ(without_body.asked, (std::vector<std::string>{temp.path().string(), temp.path().string()}));

    // With no assets folder, a font_body.ttf in the working folder is not
    // looked for.
    const fs::path before = fs::current_path();
    std::ofstream(temp.path() / "font_body.ttf") << "any bytes";
    // The working folder is changed only around the call and put back before the checks.
    fs::current_path(temp.path());
    const Chosen no_assets = choose("", "/fonts/title.ttf");
    fs::current_path(before);
    EXPECT_EQ(no_assets.fonts.body, "/fonts/title.ttf");
    EXPECT_EQ(no_assets.asked, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(no_assets.log, "kv3: launcher: font /fonts/title.ttf\n"
                             "kv3: launcher: small lines' font /fonts/title.ttf\n");
}

TEST(LauncherFonts, NoneFound)
{
    // An empty answer from the chooser counts as no font for both families.
    const Chosen chosen = choose("", "");
    EXPECT_EQ(chosen.fonts.title, "");
    EXPECT_EQ(chosen.fonts.body, "");
    EXPECT_EQ(chosen.log, "kv3: launcher: font none found: its text will be blank\n"
                          "kv3: launcher: small lines' font none found\n");
}

TEST(LauncherFonts, RealSearchFindsAFontOnThisSystem)
{
    TempFolder temp;
    testing::internal::CaptureStdout();
    const sdlfe::LauncherFonts fonts = sdlfe::choose_launcher_fonts(temp.path().string());
    std::fflush(stdout);
    // The output is discarded; the capture only keeps the log out of the test run.
    testing::internal::GetCapturedStdout();
    // Debian's DejaVu fonts are installed for the tests: the fixed list finds
    // one of them for both families.
    EXPECT_FALSE(fonts.title.empty());
    EXPECT_TRUE(fs::exists(fonts.title)) << fonts.title;
    EXPECT_EQ(fonts.body, fonts.title);
}

} // namespace
