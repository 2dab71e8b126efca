#include "upgrades/self_update/appimage_environment.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string child_value(const char* name)
{
    const char* value = SDL_GetEnvironmentVariable(SDL_GetEnvironment(), name);
    return value != nullptr ? value : "(unset)";
}

// SDL takes its copy of the environment on first use, so the whole story is
// one test in one process.
TEST(AppImageEnvironment, ProgramsStartedLaterDoNotSeeTheAppImage)
{
    setenv("APPDIR", "/tmp/.mount_x", 1);
    setenv("APPIMAGE", "/opt/Launcher.AppImage", 1);
    setenv("LD_LIBRARY_PATH", "/tmp/.mount_x/usr/lib:/usr/lib", 1);
    setenv("KV3_TEST_ONLY_INSIDE", "/tmp/.mount_x:/tmp/.mount_x/bin", 1);
    setenv("KV3_TEST_NEIGHBOUR", "/tmp/.mount_xy/lib", 1);
    unsetenv("ARGV0");
    unsetenv("OWD");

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
}

} // namespace
