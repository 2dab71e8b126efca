// The frames of the sample game's setup window run as a child: a shot of
// the first frame, also while a job runs, a shot that cannot be written, a
// frame limit counted in idle frames only, and a shot with a limit.
#include "tests/orvex/setup/setup_run_fixture.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Start {
    // Nothing found, no catalog: the files screen, idle from the start.
    idle,
    // A copy found at start: the first frame is the look's.
    copy_found,
    // A catalog served slowly that offers nothing: busy frames for about a
    // second, then idle ones.
    slow_catalog,
};

struct FrameCase {
    const char* name;
    Start start;
    std::map<std::string, std::string> env;  // "{shot}" is the shot's path
    std::vector<std::string> log;            // line starts in order; "{shot}" as above
    std::vector<std::string> absent;         // line starts that never come
    int width;                               // the saved picture's size; 0 for none
    int height;
};

void PrintTo(const FrameCase& c, std::ostream* out)
{
    *out << c.name;
}

class SetupFrames : public setup_run_test::SetupRunTest, public ::testing::WithParamInterface<FrameCase> {};

std::string filled(std::string text, const std::string& shot)
{
    const std::string mark = "{shot}";
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
        text.replace(at, mark.size(), shot);
    }
    return text;
}

TEST_P(SetupFrames, EndTheRunAsCounted)
{
    const FrameCase& c = GetParam();
    const std::string shot = c.env.count("ORVEX_SETUP_SHOT") != 0 && c.env.at("ORVEX_SETUP_SHOT") == "missing"
                                 ? path("missing/shot.bmp")
                                 : path("shot.bmp");
    std::map<std::string, std::string> env;
    for (const auto& [name, value] : c.env) {
        env[name] = name == "ORVEX_SETUP_SHOT" ? shot : value;
    }
    std::vector<std::string> args;
    if (c.start == Start::copy_found) {
        installed_copy("run/home/sample-quest", "1.2");
        // The look at the copy ends only once the shot is saved: on a loaded
        // machine it could end before the first frame, whose shot then
        // showed the install it led to.
        args = {"--look-waits-for", shot};
    } else if (c.start == Start::slow_catalog) {
        signed_catalog("www", {entry_json("sample", {})});
        // About forty bytes a second: the catalog takes a few seconds.
        server().set_control(R"({"/catalog.json": [{"trickle": 40}]})");
        args = catalog_args(server().url("/catalog.json"));
        env["HEXFALL_KIT_TEST"] = "0";
        env["ORVEX_LOCAL_HTTP"] = "1";
    }
    const kv3test::KitGameOutcome run = run_setup(args, env);
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const setup_run_test::RunResult result = result_of(run.out);
    // Every one of these ends with the game's files not set up.
    EXPECT_EQ(result.outcome, 1) << run.out;
    std::vector<std::string> wanted;
    for (const std::string& line : c.log) {
        wanted.push_back(filled(line, shot));
    }
    const std::vector<std::string> lines = log_lines(run.out);
    EXPECT_EQ(missing_in_order(lines, wanted), "") << run.out;
    for (const std::string& start : c.absent) {
        EXPECT_EQ(missing_in_order(lines, {start}), start) << run.out;
    }
    EXPECT_FALSE(fs::exists(files() + "/" + kv3test::kSampleKeyFile));
    if (c.width == 0) {
        EXPECT_FALSE(fs::exists(shot));
        return;
    }
    SDL_Surface* picture = SDL_LoadBMP(shot.c_str());
    ASSERT_NE(picture, nullptr) << SDL_GetError();
    EXPECT_EQ(picture->w, c.width);
    EXPECT_EQ(picture->h, c.height);
    SDL_DestroySurface(picture);
}

INSTANTIATE_TEST_SUITE_P(
    SampleGame, SetupFrames,
    ::testing::Values(
        FrameCase{"a shot alone saves the first frame and ends the run",
                  Start::idle,
                  {{"ORVEX_SETUP_SHOT", "{shot}"}},
                  {"window full", "screen files", "shot {shot}"},
                  {"frames "},
                  960,
                  540},
        FrameCase{"a shot alone is of the first frame even while a job runs",
                  Start::copy_found,
                  {{"ORVEX_SETUP_SHOT", "{shot}"}},
                  {"window small", "work: LOOKING AT YOUR GAME", "shot {shot}"},
                  {"work: INSTALLING"},
                  600,
                  270},
        FrameCase{"a shot into a missing folder is logged as failed and still ends the run",
                  Start::idle,
                  {{"ORVEX_SETUP_SHOT", "missing"}},
                  {"shot {shot} failed: "},
                  {},
                  0,
                  0},
        FrameCase{"a limit of three ends an idle run after its third frame",
                  Start::idle,
                  {{"ORVEX_SETUP_FRAMES", "3"}},
                  {"screen files", "frames 3: ended"},
                  {"shot "},
                  0,
                  0},
        FrameCase{"frames while the catalog is asked are not counted",
                  Start::slow_catalog,
                  {{"ORVEX_SETUP_FRAMES", "3"}},
                  {"original: asking", "window small", "original: none offered", "window full", "frames 3: ended"},
                  {},
                  0,
                  0},
        FrameCase{"with a limit the shot is of the last counted frame",
                  Start::idle,
                  {{"ORVEX_SETUP_FRAMES", "2"}, {"ORVEX_SETUP_SHOT", "{shot}"}},
                  {"shot {shot}", "frames 2: ended"},
                  {},
                  960,
                  540}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return setup_run_test::case_name(info.param.name); });

} // namespace
