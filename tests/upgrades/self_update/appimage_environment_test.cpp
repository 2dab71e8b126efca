#include "upgrades/self_update/appimage_environment.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string child_value(const char* name)
{
    const char* value = SDL_GetEnvironmentVariable(SDL_GetEnvironment(), name);
    return value != nullptr ? value : "(unset)";
}

// SDL takes its copy of the environment on first use, which may have been
// an earlier test's in this process: a variable is set in both, as an
// AppImage's runtime leaves it in both before the program starts.
void set_both(const char* name, const char* value)
{
    if (value != nullptr) {
        setenv(name, value, 1);
        SDL_SetEnvironmentVariable(SDL_GetEnvironment(), name, value, true);
    } else {
        unsetenv(name);
        SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), name);
    }
}

// The whole story is one test, as the saved variables are the process's.
TEST(AppImageEnvironment, ProgramsStartedLaterDoNotSeeTheAppImage)
{
    const char* const names[] = {"APPDIR", "APPIMAGE", "LD_LIBRARY_PATH", "KV3_TEST_ONLY_INSIDE",
                                 "KV3_TEST_NEIGHBOUR", "ARGV0", "OWD"};
    std::vector<std::optional<std::string>> before;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        before.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    set_both("APPDIR", "/tmp/.mount_x");
    set_both("APPIMAGE", "/opt/Launcher.AppImage");
    set_both("LD_LIBRARY_PATH", "/tmp/.mount_x/usr/lib:/usr/lib");
    set_both("KV3_TEST_ONLY_INSIDE", "/tmp/.mount_x:/tmp/.mount_x/bin");
    set_both("KV3_TEST_NEIGHBOUR", "/tmp/.mount_xy/lib");
    set_both("ARGV0", nullptr);
    set_both("OWD", nullptr);

    const std::string note = sdlfe::clean_appimage_environment();

    EXPECT_EQ(child_value("LD_LIBRARY_PATH"), "/usr/lib");
    EXPECT_EQ(child_value("APPDIR"), "(unset)");
    EXPECT_EQ(child_value("APPIMAGE"), "(unset)");
    EXPECT_EQ(child_value("KV3_TEST_ONLY_INSIDE"), "(unset)");
    EXPECT_EQ(child_value("KV3_TEST_NEIGHBOUR"), "/tmp/.mount_xy/lib");
    // The program's own view keeps them.
    EXPECT_STREQ(std::getenv("APPDIR"), "/tmp/.mount_x");

    for (const char* name : {"APPDIR", "APPIMAGE", "LD_LIBRARY_PATH", "KV3_TEST_ONLY_INSIDE"}) {
        EXPECT_NE(note.find(name), std::string::npos) << note;
        bool saved = false;
        for (const sdlfe::SavedVariable& variable : sdlfe::appimage_saved) {
            saved = saved || (variable.name == name && variable.value == std::getenv(name));
        }
        EXPECT_TRUE(saved) << name;
    }
    EXPECT_EQ(note.find("KV3_TEST_NEIGHBOUR"), std::string::npos);
    EXPECT_EQ(note.find(",,"), std::string::npos);
    EXPECT_EQ(sdlfe::appimage_saved.size(), 4u);

    // The tests after this one see the environment they would have seen.
    for (std::size_t i = 0; i < before.size(); ++i) {
        set_both(names[i], before[i] ? before[i]->c_str() : nullptr);
    }
}

} // namespace
