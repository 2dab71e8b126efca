/*
 * Checks that handing the launcher's window over to the game moves the window from the launcher
 * into its run-exit record, clears the launcher's window and renderer, prints one note and stores
 * the exit text as the install path in kv3.cfg. Destroying the launcher afterwards must then leave
 * the window alive. Each case runs between SetUp, which starts SDL's video subsystem, and
 * TearDown, which stops it. Without a window nothing is printed or moved, yet the install path is
 * still stored.
 */
#include "screens/window_handover.h"

#include "screens/launcher.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

class WindowHandover : public ::testing::Test {
protected:
    // An ASSERT in SetUp stops the case before its body when the video subsystem cannot start, and
    // SDL's reason is attached.
    void SetUp() override { ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

TEST_F(WindowHandover, TheWindowStaysOpenForTheGameAndTheInstallIsStored)
{
    kv3test::TempFolder folder;
    sdlfe::LauncherOptions options;
    options.write_dir = folder.path().string();
    SDL_Window* window = nullptr;
    // The renderer draws into a surface: a renderer of the window would load
    // display drivers whose own allocations the leak checker reports.
    SDL_Surface* surface = SDL_CreateSurface(64, 64, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    {
        sdlfe::Launcher launcher(options);
        window = SDL_CreateWindow("Hexfall", 320, 200, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        launcher.window = window;
        launcher.renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(launcher.renderer, nullptr) << SDL_GetError();
        // The watch gets the launcher's address as its user data, and the launcher lives only to
        // the end of this block.
        SDL_AddEventWatch(&sdlfe::Launcher::on_window_event, &launcher);
        // Kind 1 with a text is the exit the hand-over acts on; the text's '/./' segment must come
        // out collapsed in the stored config, with the trailing slash kept.
        launcher.run_exit.exit.kind = 1;
        launcher.run_exit.exit.text = "/games/./Korvath 3/";

        ::testing::internal::CaptureStdout();
        sdlfe::hand_window_over(launcher);
        const std::string out = ::testing::internal::GetCapturedStdout();

        EXPECT_EQ(out, "kv3: launcher: its window goes on to the game\n");
        EXPECT_EQ(launcher.renderer, nullptr);
        EXPECT_EQ(launcher.window, nullptr);
        EXPECT_EQ(launcher.run_exit.exit.window, window);
        EXPECT_EQ(kv3test::read_file(folder.path() / "kv3.cfg"), "install=/games/Korvath 3/\n");
        // The launcher's end below must leave the window alone.
    }
    // SDL_GetWindowID returns 0 for a window that no longer exists, so a non-zero ID after the
    // block shows the launcher's end did not destroy the handed-over window.
    EXPECT_NE(SDL_GetWindowID(window), 0u) << "the window was destroyed with the launcher";
    // From here the case owns the window and the surface and frees both itself.
    SDL_DestroyWindow(window);
    SDL_DestroySurface(surface);
}

// With no window the exit's window stays null and nothing is printed, but the exit text is still
// stored; it has no '.' segment, so it is stored as given.
TEST_F(WindowHandover, WithoutAWindowNothingGoesOn)
{
    kv3test::TempFolder folder;
    sdlfe::LauncherOptions options;
    options.write_dir = folder.path().string();
    sdlfe::Launcher launcher(options);
    launcher.run_exit.exit.kind = 1;
    launcher.run_exit.exit.text = "/games/kv3";
    ::testing::internal::CaptureStdout();
    sdlfe::hand_window_over(launcher);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(launcher.run_exit.exit.window, nullptr);
    EXPECT_EQ(kv3test::read_file(folder.path() / "kv3.cfg"), "install=/games/kv3\n");
}

} // namespace
