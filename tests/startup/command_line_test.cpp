/*
 * Drives the launcher's command-line reader with argument vectors built from word lists. It checks
 * the options and flags the reader fills and how the read ends: go on, version or unknown. It also
 * checks the argument lists built from those options for the game. make_game_args emits its words
 * in a fixed order whatever order they were typed in, and make_launch_args puts the write folder
 * first when asked to or when it was given on the command line.
 */
#include "startup/command_line.h"
#include "startup/program_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sdlfe::CommandLineEnd;
using sdlfe::CommandLineFlags;
using sdlfe::LauncherOptions;

// Puts a program name in front as argv[0], as a real command line has; argv holds pointers into
// words, which stays alive for the whole call.
CommandLineEnd read(const std::vector<std::string>& words, LauncherOptions& options, CommandLineFlags& flags)
{
    std::vector<const char*> argv = {"kv3launcher"};
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    return sdlfe::read_command_line(static_cast<int>(argv.size()), argv.data(), options, flags);
}

TEST(CommandLine, WindowSizeIsTakenOnlyWhenBothNumbersAreSound)
{
    struct Case {
        std::string value;
        std::int32_t width;
        std::int32_t height;
        bool given;
        std::vector<std::string> passed_on;
    };
    // Each row gives the --window value, the width and height expected afterwards, whether the
    // size counts as given and the words passed on. A width that parses is stored even when the
    // height fails ("800y600" leaves 800x720), while a bad width keeps the 1280x720 defaults.
    // Leading spaces and '+' are accepted and written out plainly in the passed-on words; zero,
    // negatives, overflow, a missing 'x' and an empty value all leave window_given false and pass
    // nothing on.
    const Case cases[] = {
        {"800x600", 800, 600, true, {"--window", "800x600"}},
        {" 800x 600", 800, 600, true, {"--window", "800x600"}},
        {"+800x600", 800, 600, true, {"--window", "800x600"}},
        {"800", 800, 720, false, {}},
        {"800y600", 800, 720, false, {}},
        {"0x600", 1280, 720, false, {}},
        {"800x0", 800, 720, false, {}},
        {"-800x-600", 1280, 720, false, {}},
        {"800x-1", 800, 720, false, {}},
        {"99999999999x600", 1280, 720, false, {}},
        {"", 1280, 720, false, {}},
    };
    for (const Case& each : cases) {
        // SCOPED_TRACE tags any failure below with the value under test.
        SCOPED_TRACE(each.value);
        LauncherOptions options;
        CommandLineFlags flags;
        ASSERT_EQ(read({"--window", each.value}, options, flags), CommandLineEnd::go_on);
        EXPECT_EQ(options.window_width, each.width);
        EXPECT_EQ(options.window_height, each.height);
        EXPECT_EQ(options.window_given, each.given);
        EXPECT_EQ(sdlfe::make_game_args(options, flags), each.passed_on);
    }
}

TEST(CommandLine, GameArgumentsFollowTheirFixedOrder)
{
    LauncherOptions options;
    CommandLineFlags flags;
    ASSERT_EQ(read({"--no-import", "--window", "800x600", "--nosound", "--windowed"}, options, flags),
              CommandLineEnd::go_on);
    options.game_args = sdlfe::make_game_args(options, flags);
    // Typed as --no-import, --window, --nosound, --windowed, they come out as --windowed, --window
    // 800x600, --nosound, --no-import.
    EXPECT_EQ(options.game_args,
              (std::vector<std::string>{"--windowed", "--window", "800x600", "--nosound", "--no-import"}));

    // The main game gets the write folder only when it is not the usual one.
    options.write_dir = "/data";
    // With write_dir set but neither asked for nor given, the launch args are just the game args.
    EXPECT_EQ(sdlfe::make_launch_args(options, false), options.game_args);
    std::vector<std::string> with_folder = {"--write-dir", "/data"};
    with_folder.insert(with_folder.end(), options.game_args.begin(), options.game_args.end());
    EXPECT_EQ(sdlfe::make_launch_args(options, true), with_folder);
    // Once write_dir_given is true, the folder is passed even when the second argument is false.
    options.write_dir_given = true;
    EXPECT_EQ(sdlfe::make_launch_args(options, false), with_folder);
}

TEST(CommandLine, ValuesAndEnds)
{
    {
        LauncherOptions options;
        CommandLineFlags flags;
        // As the last word an option takes an empty value.
        EXPECT_EQ(read({"--write-dir", "/a", "--write-dir"}, options, flags), CommandLineEnd::go_on);
        EXPECT_EQ(options.write_dir, "");
    }
    {
        LauncherOptions options;
        CommandLineFlags flags;
        // hands_off() yields assignable shared state, so it is reset before and after this block
        // to keep other cases from seeing this one's value.
        sdlfe::hands_off() = false;
        EXPECT_EQ(read({"--launcher-shot", "a.bmp", "--launcher-screen", "anything", "--launcher-play",
                        "--launcher-kv1", "--launcher-qm", "--after-update"},
                       options, flags),
                  CommandLineEnd::go_on);
        EXPECT_EQ(options.shot_file, "a.bmp");
        EXPECT_EQ(options.screen, "anything");
        EXPECT_TRUE(flags.screenshot_run);
        EXPECT_TRUE(flags.after_update);
        EXPECT_TRUE(options.launcher_play && options.launcher_kv1 && options.launcher_qm);
        EXPECT_TRUE(sdlfe::hands_off());
        sdlfe::hands_off() = false;
    }
    // The end is decided by the first deciding word: --version after --hidden wins over a later
    // unknown word, while an unknown word before --version ends as unknown. --crash-box with a
    // value and the mis-cased --Hidden are unknown here, and an empty command line goes on.
    const std::vector<std::pair<std::vector<std::string>, CommandLineEnd>> ends = {
        {{"--hidden", "--version", "--bogus"}, CommandLineEnd::version},
        {{"--bogus", "--version"}, CommandLineEnd::unknown},
        {{"--crash-box", "text"}, CommandLineEnd::unknown},
        {{"--Hidden"}, CommandLineEnd::unknown},
        {{}, CommandLineEnd::go_on},
    };
    for (const auto& [words, end] : ends) {
        LauncherOptions options;
        CommandLineFlags flags;
        EXPECT_EQ(read(words, options, flags), end);
    }
}

} // namespace
