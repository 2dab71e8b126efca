/*
 * Tests how child_process starts programs and what environment they get. run_with_environment
 * follows the call order the code needs. program_environment either fills an environment or leaves
 * the pointer null, meaning the child inherits the launcher's. create_process uses that
 * environment, and free_environment releases it and resets the pointer to null. The child_stub
 * prints each variable it is asked for as NAME=value or NAME unset. Other tests cover
 * appimage_saved being put back only for programs under APPDIR, start_detached with its retry, and
 * wait_process. TearDown clears the saved list and the variables the tests set, because these are
 * process-wide.
 */
#include "net/process/child_process.h"

#include "tests/support/build_paths.h"
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL3/SDL_process.h>

#include "net/process/appimage_saved.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string stub = kv3test::binary_dir() + "/tests/child_stub";

class ChildProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp.path().empty());
        folder = temp.path();
    }
    void TearDown() override
    {
        sdlfe::appimage_saved.clear();
        unsetenv("APPDIR");
        SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), "KV3_TEST_LAUNCHER_SET");
    }

    // Runs the program with the environment program_environment prepares and
    // returns what it printed; attached tells whether an environment was set.
    std::string run_with_environment(const std::string& program, const std::vector<std::string>& steps,
                                     const std::string& update_text, bool& attached)
    {
        SDL_Environment* environment = nullptr;
        sdlfe::program_environment(environment, program, update_text);
        // attached records whether program_environment built an environment before it is freed.
        attached = environment != nullptr;
        SDL_Process* process = sdlfe::create_process({.args = orvex::program_and_args(program, steps),
                                                      .output = SDL_PROCESS_STDIO_APP,
                                                      .environment = environment});
        sdlfe::free_environment(environment);
        // free_environment must leave the pointer null, not dangling.
        EXPECT_EQ(environment, nullptr);
        if (process == nullptr) {
            ADD_FAILURE() << SDL_GetError();
            return {};
        }
        std::size_t size = 0;
        int code = -1;
        // SDL_ReadProcess waits for the child to end and returns all its output and its exit code.
        // data may be null, and the text is then empty.
        char* data = static_cast<char*>(SDL_ReadProcess(process, &size, &code));
        std::string text(data != nullptr ? data : "", size);
        SDL_free(data);
        SDL_DestroyProcess(process);
        return text;
    }

    kv3test::TempFolder temp;
    fs::path folder;
};

TEST_F(ChildProcess, EnvironmentOutsideAppImage)
{
    // The variable is set in the launcher's own environment, so an inherited or copied environment
    // must show it.
    SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "KV3_TEST_LAUNCHER_SET", "from-launcher", true);
    const std::vector<std::string> steps = {"env", "HEXFALL_UPDATE_AVAILABLE", "env", "KV3_TEST_LAUNCHER_SET"};

    bool attached = true;
    std::string out = run_with_environment(stub, steps, "", attached);
    // With no update text and nothing saved there is nothing to change, so no environment is
    // built.
    EXPECT_FALSE(attached) << "nothing to change: the launcher's environment is inherited";
    EXPECT_THAT(out, HasSubstr("HEXFALL_UPDATE_AVAILABLE unset"));
    EXPECT_THAT(out, HasSubstr("KV3_TEST_LAUNCHER_SET=from-launcher"));

    // Update text makes program_environment build an environment that adds
    // HEXFALL_UPDATE_AVAILABLE with that text.
    out = run_with_environment(stub, steps, "v3.1.0", attached);
    EXPECT_TRUE(attached);
    EXPECT_THAT(out, HasSubstr("HEXFALL_UPDATE_AVAILABLE=v3.1.0"));
    EXPECT_THAT(out, HasSubstr("KV3_TEST_LAUNCHER_SET=from-launcher")) << "a full copy, not only the one variable";
}

TEST_F(ChildProcess, ProgramsInsideTheAppImageGetTheSavedVariablesBack)
{
    const fs::path appdir = folder / "app";
    const fs::path beside = folder / "app-other";
    // app holds the program under APPDIR. app-other starts with the same characters but is not
    // under APPDIR.
    for (const fs::path& dir : {appdir / "usr" / "bin", beside}) {
        fs::create_directories(dir);
    }
    const fs::path inside = appdir / "usr" / "bin" / "child_stub";
    const fs::path outside = beside / "child_stub";
    fs::copy_file(stub, inside);
    fs::copy_file(stub, outside);
    setenv("APPDIR", appdir.c_str(), 1);
    // Start-up took it out of the launcher's environment; only the saved list
    // still has the old value.
    SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), "KV3_TEST_SAVED");
    // One saved variable, pointing inside APPDIR, which only programs run from inside APPDIR
    // should get back.
    sdlfe::appimage_saved = {{"KV3_TEST_SAVED", appdir.string() + "/usr/lib"}};
    const std::vector<std::string> steps = {"env", "KV3_TEST_SAVED", "env", "HEXFALL_UPDATE_AVAILABLE"};

    struct Case {
        const char* name;
        fs::path program;
        std::string update_text;
        bool expect_attached;
        std::string expect_saved;
        std::string expect_update;
    };
    // Only programs under APPDIR get an environment with the saved value. The third case shows the
    // check compares whole folders, not string prefixes.
    const std::vector<Case> cases = {
        {"inside", inside, "", true, "KV3_TEST_SAVED=" + appdir.string() + "/usr/lib",
         "HEXFALL_UPDATE_AVAILABLE unset"},
        {"inside, with update text", inside, "v9", true, "KV3_TEST_SAVED=" + appdir.string() + "/usr/lib",
         "HEXFALL_UPDATE_AVAILABLE=v9"},
        {"a folder that only starts with APPDIR's name", outside, "", false, "KV3_TEST_SAVED unset",
         "HEXFALL_UPDATE_AVAILABLE unset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // attached is preset to the opposite of the expected value, so the check depends on what
        // run_with_environment writes.
        bool attached = !c.expect_attached;
        std::string out = run_with_environment(c.program.string(), steps, c.update_text, attached);
        EXPECT_EQ(attached, c.expect_attached);
        EXPECT_THAT(out, HasSubstr(c.expect_saved));
        EXPECT_THAT(out, HasSubstr(c.expect_update));
    }

    // Without saved variables there is nothing to put back.
    sdlfe::appimage_saved.clear();
    bool attached = true;
    // Even a program inside APPDIR gets no built environment once the saved list is empty and
    // there is no update text.
    run_with_environment(inside.string(), steps, "", attached);
    EXPECT_FALSE(attached);
}

TEST_F(ChildProcess, StartDetached)
{
    const fs::path mark = folder / "ran";
    // The "touch" step creates the mark. start_detached does not wait for the child, so the test
    // spins until the file exists.
    EXPECT_TRUE(sdlfe::start_detached(stub, {"touch", mark.string()}));
    while (!fs::exists(mark)) {
        std::this_thread::yield();
    }

    testing::internal::CaptureStdout();
    // A missing program makes start_detached return false after a retry, which is logged on stdout
    // with "tried again".
    EXPECT_FALSE(sdlfe::start_detached((folder / "missing").string(), {}));
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("tried again"));
}

TEST_F(ChildProcess, WaitProcessWritesTheCodeOnlyAtTheEnd)
{
    // Only the arguments are given, so the other options of create_process keep their defaults.
    SDL_Process* process = sdlfe::create_process({.args = {stub, "exit", "7"}});
    ASSERT_NE(process, nullptr);
    // The code is preset to 99 so a value written before the end would show. After a blocking wait
    // it must be the child's exit code, 7.
    int code = 99;
    EXPECT_TRUE(sdlfe::wait_process(process, true, &code));
    EXPECT_EQ(code, 7);
    SDL_DestroyProcess(process);
}

} // namespace
