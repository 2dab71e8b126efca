// Scripted window runs of the built program: the hooks are driven through
// the environment and read back from the run log.
#include <SDL3/SDL_surface.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The whole file is read as raw bytes; a file that cannot be opened gives an empty string.
std::string read_all(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each search resumes one character past the last match, so matches may overlap: "aa" is counted
// twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& piece)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}

// Each test runs the built program as a child process in its own temporary folder, and reads back
// its standard output.
class ScriptedRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() /
                 ("kv3-scripted-run-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        // The "write" folder must exist because every run passes it as --write-dir.
        fs::create_directories(folder / "write");
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs the program (behind `prefix`, when given) with a clean
    // environment plus `env`; returns its standard output.
    std::string run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                    const std::vector<std::string>& prefix = {})
    {
        // The home, data and usual folders all point inside the test's folder, so a run never
        // reads or writes the real user's files. Offscreen video and dummy audio let the program
        // run without a display or sound device.
        std::map<std::string, std::string> vars = {
            {"SDL_VIDEO_DRIVER", "offscreen"},
            {"SDL_AUDIO_DRIVER", "dummy"},
            {"KV3_USUAL_FOLDER", (folder / "usual").string()},
            {"HOME", (folder / "home").string()},
            {"XDG_DATA_HOME", (folder / "data").string()},
            {"PATH", "/usr/bin:/bin"},
            {"KV3_LAUNCHER_MUTE", "1"},
            // Under the sanitizers the GL driver behind the window leaves
            // allocations at exit that are not the launcher's; these runs
            // check the log, and a leak would otherwise turn the exit
            // status into a failure.
            {"ASAN_OPTIONS", "detect_leaks=0"},
        };
        // A test's entries replace defaults with the same key, as the X server test does with
        // SDL_VIDEO_DRIVER.
        for (const auto& [key, value] : env) {
            vars[key] = value;
        }
        std::vector<std::string> env_texts;
        for (const auto& [key, value] : vars) {
            env_texts.push_back(key + "=" + value);
        }
        // With a prefix, words[0] is the wrapper, which receives the program's path as an
        // argument. `execve` does not search PATH, so each first word must be a full path.
        std::vector<std::string> words = prefix;
        words.push_back(std::string(KV3_BINARY_DIR) + "/kv3launcher");
        words.insert(words.end(), {"--write-dir", (folder / "write").string()});
        words.insert(words.end(), args.begin(), args.end());
        const fs::path out = folder / "stdout.txt";
        // Only the child redirects its standard output and error into the two files before
        // replacing itself with the program.
        const pid_t child = ::fork();
        if (child == 0) {
            const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err_fd = ::open((folder / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out_fd, 1);
            ::dup2(err_fd, 2);
            // These pointers refer to the child's copy of `words`, which stays alive until
            // `execve` replaces the process.
            std::vector<char*> argv;
            for (std::string& word : words) {
                argv.push_back(word.data());
            }
            argv.push_back(nullptr);
            std::vector<char*> envp;
            for (std::string& text : env_texts) {
                envp.push_back(text.data());
            }
            envp.push_back(nullptr);
            ::execve(words[0].c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        // Any exit other than a normal 0 fails the test and prints what the program wrote to
        // standard error.
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_all(folder / "stderr.txt");
        return read_all(out);
    }

    fs::path folder;
};

// The four-step script fits one step per sixth frame. A 5-frame run shows no step, a 17-frame run
// shows the steps of frames 6 and 12, and an 18-frame run adds the third on its last frame. The
// fourth step never comes.
TEST_F(ScriptedRun, MouseStepsComeOneEverySixthFrame)
{
    const std::string script = "click 427,240;wheel -2,0;move 10,20;click 1,1";
    struct Case {
        const char* frames;
        std::vector<std::string> steps;
    };
    const std::vector<Case> cases = {
        {"5", {}},
        {"17", {"click 427,240", "wheel -2,0"}},
        {"18", {"click 427,240", "wheel -2,0", "move 10,20"}},
    };
    for (const Case& c : cases) {
        const std::string log = run({}, {{"KV3_LAUNCHER_FRAMES", c.frames}, {"KV3_LAUNCHER_MOUSE", script}});
        std::string expected;
        for (const std::string& step : c.steps) {
            expected += "kv3: launcher: mouse: " + step + ", over nothing\n";
        }
        std::string seen;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("kv3: launcher: mouse: ", 0) == 0) {
                seen += line + "\n";
            }
        }
        EXPECT_EQ(seen, expected) << c.frames;
        // The closing summary line must give the frame count that was asked for.
        EXPECT_NE(log.find("kv3: launcher: " + std::string(c.frames) + " frames, "), std::string::npos) << log;
    }
}

// Both start options are run with nothing to wait for. The log must show no first frame, no frame
// summary and no mouse step, even though a mouse script is given.
TEST_F(ScriptedRun, StartHooksWithNothingToWaitForEndBeforeTheFirstFrame)
{
    for (const char* option : {"--launcher-kv1", "--launcher-qm"}) {
        const std::string log = run({option}, {{"KV3_LAUNCHER_MOUSE", "click 427,240"}});
        EXPECT_EQ(log.find("first frame shown"), std::string::npos) << option << "\n" << log;
        EXPECT_EQ(log.find(" frames, "), std::string::npos) << option;
        EXPECT_EQ(log.find("mouse:"), std::string::npos) << option;
    }
}

// No "pressed" line may come from the missing button's press or from the nav list. The screen is
// shown exactly once, and the run ends at frame 8.
TEST_F(ScriptedRun, PressOfAMissingButtonNeverPressesAndTheFrameLimitEndsTheRun)
{
    const std::string log =
        run({"--launcher-play"}, {{"KV3_LAUNCHER_FRAMES", "8"}, {"KV3_LAUNCHER_PRESS", "no such button"},
                                  {"KV3_LAUNCHER_NAV", "next,press,back"}});
    EXPECT_EQ(log.find("pressed"), std::string::npos) << log;
    EXPECT_EQ(count_of(log, "first frame shown"), 1u) << log;
    EXPECT_NE(log.find("kv3: launcher: 8 frames, "), std::string::npos) << log;
}

// The test asks for a 1000x600 window but expects the saved picture to be 854x480.
TEST_F(ScriptedRun, FrameShotSavesTheLastScreenAfterTheLoop)
{
    const fs::path shot = folder / "last.bmp";
    run({"--window", "1000x600"}, {{"KV3_LAUNCHER_FRAMES", "3"}, {"KV3_LAUNCHER_FRAME_SHOT", shot.string()}});
    // `SDL_LoadBMP` returns null when the file is missing or unreadable, and `SDL_GetError` then
    // explains why.
    SDL_Surface* picture = SDL_LoadBMP(shot.c_str());
    ASSERT_NE(picture, nullptr) << SDL_GetError();
    EXPECT_EQ(picture->w, 854);
    EXPECT_EQ(picture->h, 480);
    SDL_DestroySurface(picture);
}

// This test runs the real x11 driver under xvfb-run, whose -a option picks a free display number.
// It is skipped when that tool is absent.
TEST_F(ScriptedRun, MouseScriptUnderAnXServer)
{
    if (::access("/usr/bin/xvfb-run", X_OK) != 0) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    const std::string log = run({"--window", "1708x960"},
                                {{"SDL_VIDEO_DRIVER", "x11"},
                                 {"KV3_LAUNCHER_FRAMES", "12"},
                                 {"KV3_LAUNCHER_NOVSYNC", "1"},
                                 {"KV3_LAUNCHER_MOUSE", "down 427,240;up 427,240"}},
                                {"/usr/bin/xvfb-run", "-a"});
    // Both mouse lines must appear together, down followed directly by up.
    EXPECT_NE(log.find("kv3: launcher: mouse: down 427,240, over nothing\n"
                       "kv3: launcher: mouse: up 427,240, over nothing\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("kv3: launcher: 12 frames, "), std::string::npos) << log;
}

} // namespace
