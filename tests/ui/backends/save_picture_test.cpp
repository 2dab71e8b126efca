/*
 * Tests save_bmp, which writes an SDL surface to a BMP file. A fixture gives each test a 16x8
 * surface and a folder of its own under the temporary directory, and removes both afterwards. A
 * successful save prints nothing and reads back at the same size. A failed save returns false and
 * prints one line on standard output naming the path and a reason.
 */
#include "ui/backends/save_picture.h"

#include <SDL3/SDL_surface.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class SavePicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test runs in separate processes from sharing a folder.
        folder = fs::temp_directory_path() / ("kv3-save-picture-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        surface = SDL_CreateSurface(16, 8, SDL_PIXELFORMAT_XRGB8888);
        ASSERT_NE(surface, nullptr);
    }
    void TearDown() override
    {
        SDL_DestroySurface(surface);
        fs::remove_all(folder);
    }
    fs::path folder;
    SDL_Surface* surface = nullptr;
};

TEST_F(SavePicture, WritesAPictureSilently)
{
    const std::string path = (folder / "shot.bmp").string();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(sdlfe::save_bmp(surface, path));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    SDL_Surface* back = SDL_LoadBMP(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->w, 16);
    EXPECT_EQ(back->h, 8);
    SDL_DestroySurface(back);
}

TEST_F(SavePicture, APictureThatCannotBeSavedIsLogged)
{
    // A regular file where the folder should be: no user can write there.
    const fs::path blocker = folder / "blocker";
    std::ofstream(blocker) << "x";
    const std::string path = (blocker / "shot.bmp").string();
    struct Case {
        SDL_Surface* surface;
        const char* reason;
    };
    // The empty reason matches any text, so the first case checks only the start of the line; a
    // null surface must name its own reason.
    const Case cases[] = {{surface, ""}, {nullptr, "nothing was drawn"}};
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(sdlfe::save_bmp(c.surface, path));
        const std::string out = testing::internal::GetCapturedStdout();
        // rfind from position 0 returning 0 means the output begins with this prefix.
        EXPECT_EQ(out.rfind("kv3: launcher: the picture " + path + " cannot be saved: ", 0), 0u) << out;
        EXPECT_NE(out.find(c.reason), std::string::npos) << out;
    }
    // Neither failure leaves a file behind.
    EXPECT_FALSE(fs::exists(blocker / "shot.bmp"));
}

} // namespace
