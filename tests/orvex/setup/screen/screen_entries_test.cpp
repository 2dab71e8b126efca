// The setup window's two screen entries: back to the files screen, and to
// the needs screen with what is still missing and the next ORVEX_SETUP_NEEDS
// step; and the small window turned full again.
#include "orvex/setup/screen/screen.h"

#include "tests/orvex/setup/screen_fixture.h"

#include <SDL3/SDL_init.h>
#include <SDL3/SDL_render.h>
#include <SDL3/SDL_surface.h>
#include <SDL3/SDL_video.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orvex::sdl::NeedRow;
using orvex::sdl::Screen;
using State = orvex::sdl::Screen::State;

// Builds a need that carries only a name. The status texts the needs screen writes quote these
// names by row index, so no other field has to be set.
orvex::sdl::Need need(const std::string& name)
{
    orvex::sdl::Need need;
    need.need_name = name;
    return need;
}

// Every test here works on a game with three needs, so row i of a screen pairs with the i-th name:
// Alpha, Beta, Gamma.
class ScreenEntries : public setup_screen_test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Assigned after the base SetUp so the base fixture's game is in place first. The expected
        // "Still missing" texts below depend on these three names in this order.
        game.needs = {need("Alpha"), need("Beta"), need("Gamma")};
    }
};

TEST_F(ScreenEntries, ShowFilesClearsTheFlowAndShowsTheStatus)
{
    Screen& s = make_screen();
    // Each flag below is set to a value that show_files must undo, so the expectations show every
    // one cleared and the state leaving confirm.
    s.state = State::confirm;
    s.pick_other_request = true;
    s.install_after_looking = true;
    s.small_window = true;
    // The second argument becomes status_good, here false. The message is kept word for word as
    // the status.
    s.show_files("The game files could not be downloaded.", false);
    EXPECT_EQ(s.state, State::files);
    EXPECT_FALSE(s.pick_other_request);
    EXPECT_FALSE(s.install_after_looking);
    EXPECT_FALSE(s.small_window);
    EXPECT_EQ(s.status, "The game files could not be downloaded.");
    EXPECT_FALSE(s.status_good);
    // Without a window there is nothing to switch.
    EXPECT_EQ(lines, (std::vector<std::string>{"screen files: PICK A FILE, PICK A FOLDER, SEARCH AGAIN, QUIT",
                                               "header SAMPLE QUEST",
                                               "status The game files could not be downloaded."}));
}

TEST_F(ScreenEntries, ASmallWindowTurnsFullAgain)
{
    // A window can only be created with the video subsystem up. It is shut down at the end of the
    // test, after every window in the loop is gone.
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
    // The full size asked for. The width of 800 is kept, while the height of 300 is below the
    // window's least height and comes back as 360.
    options.width = 800;
    options.height = 300;
    // Both entries, show_files and show_needs, must turn a small window full, so each runs once on
    // a fresh screen.
    for (const bool needs : {false, true}) {
        SCOPED_TRACE(needs ? "needs" : "files");
        Screen& s = make_screen();
        // Created hidden at 600 by 270. The test later expects this same size back from set_window
        // when small_window is set again.
        s.window = SDL_CreateWindow("setup", 600, 270, SDL_WINDOW_HIDDEN);
        ASSERT_NE(s.window, nullptr) << SDL_GetError();
        // A renderer of its own surface: a renderer of the window would
        // have SDL load the system's EGL for the window's surface.
        SDL_Surface* surface = SDL_CreateSurface(600, 270, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        s.renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(s.renderer, nullptr) << SDL_GetError();
        // Set so that the entry finds a small window to switch.
        s.small_window = true;
        if (needs) {
            s.show_needs("Everything is found: PLAY to go on.");
        } else {
            s.show_files("", true);
        }
        // "window full" is the first line: the window is switched before the new screen is laid
        // out and logged.
        EXPECT_EQ(lines.front(), "window full");
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(s.window, &w, &h);
        // The wanted height is raised to the least the window may have.
        EXPECT_EQ(w, 800);
        EXPECT_EQ(h, 360);
        int logical_w = 0;
        int logical_h = 0;
        SDL_GetRenderLogicalPresentation(s.renderer, &logical_w, &logical_h, nullptr);
        // The renderer keeps a fixed logical size of 960 by 540, whatever the window's own size,
        // here 800 by 360.
        EXPECT_EQ(logical_w, 960);
        EXPECT_EQ(logical_h, 540);

        // set_window is called on its own here. With small_window set, it logs "window small" and
        // puts the window back to 600 by 270.
        lines.clear();
        s.small_window = true;
        s.set_window();
        EXPECT_EQ(lines, std::vector<std::string>{"window small"});
        SDL_GetWindowSize(s.window, &w, &h);
        EXPECT_EQ(w, 600);
        EXPECT_EQ(h, 270);
        // The Screen's end destroys its renderer and window.
        screen.reset();
        // The surface is freed only after the software renderer that draws into it has gone with
        // the screen.
        SDL_DestroySurface(surface);
    }
    // Pairs with SDL_InitSubSystem above. By now the loop's screens and windows are already
    // destroyed.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// One show_needs run: a place per row, where an empty place means the row is still missing; the
// status passed in; and the status and status_good it should leave.
struct MissingCase {
    const char* name;
    std::vector<std::string> places;  // one per row
    const char* status_in;
    const char* status;
    bool good;
};

TEST_F(ScreenEntries, TheNeedsScreenSaysWhatIsStillMissing)
{
    // Missing rows are named from game.needs by index and joined with commas and a final "and",
    // with "it is" for one and "they are" for more. For example, places {"", "/b", ""} leave rows
    // 0 and 2 missing, giving "Alpha and Gamma". A status passed in replaces that text and counts
    // as good even with all three missing. With nothing missing, the status is empty and good.
    const MissingCase cases[] = {
        {"no rows", {}, "", "", true},
        {"every row found", {"/a", "/b", "/c"}, "", "", true},
        {"one missing", {"/a", "", "/c"}, "", "Still missing: Beta. PLAY waits until it is found.", false},
        {"two missing", {"", "/b", ""}, "", "Still missing: Alpha and Gamma. PLAY waits until they are found.", false},
        {"three missing", {"", "", ""}, "",
         "Still missing: Alpha, Beta and Gamma. PLAY waits until they are found.", false},
        {"a status of its own", {"", "", ""}, "another setup is installing them", "another setup is installing them",
         true},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Screen& s = make_screen();
        for (const std::string& place : c.places) {
            // Only the place is set; the note, sources and tried flag stay empty or false, so the
            // status depends on the places alone.
            s.rows.push_back(NeedRow{place, {}, {}, false});
        }
        // Both flags are set so the checks below show that show_needs clears them.
        s.small_window = true;
        s.pick_other_request = true;
        // status_good starts as the opposite of the expected value, so a pass proves that
        // show_needs writes it.
        s.status_good = !c.good;
        s.show_needs(c.status_in);
        EXPECT_EQ(s.state, State::needs);
        EXPECT_FALSE(s.small_window);
        EXPECT_FALSE(s.pick_other_request);
        EXPECT_EQ(s.status, c.status);
        EXPECT_EQ(s.status_good, c.good);
        ASSERT_FALSE(lines.empty());
        // Whatever the status, show_needs lays the needs screen out, and that is the first line it
        // logs.
        EXPECT_TRUE(lines.front().starts_with("screen needs: "));
    }
}

// One show_needs run with queued steps: the steps queued, the step lines it should log and the
// steps it should leave. Setting placed gives every row a place first.
struct StepCase {
    const char* name;
    std::vector<std::string> steps;
    std::vector<std::string> log;  // the step lines
    std::vector<std::string> left;
    // What the pressed button did: the picker asked for (0 for none), for a
    // folder; the row marked tried (-1 for none); the setup ended.
    int pick_id = 0;
    bool folder = false;
    int tried = -1;
    bool placed = false;
    bool finished = false;
};

TEST_F(ScreenEntries, TheNeedsScreenTakesOneNeedsStepAtATime)
{
    // show_needs takes at most one step, from the front, and logs a taken step even when it
    // presses nothing. The pick purposes are the row buttons' ids: 103 is row 0's PICK A FILE, 110
    // is row 1's PICK A FOLDER and 119 is row 2's PICK A FILE. "row2:get" only marks row 2 tried,
    // and "play" finishes the setup once every row is placed. A decision such as "download" at the
    // front blocks every step behind it and logs nothing.
    const StepCase cases[] = {
        {"row1:folder presses row 1's PICK A FOLDER", {"row1:folder"}, {"needs: step row1:folder"}, {}, 110, true},
        {"row0:disc presses row 0's PICK A FILE", {"row0:disc"}, {"needs: step row0:disc"}, {}, 103},
        {"row2:get and row0:search", {"row2:get", "row0:search"}, {"needs: step row2:get"}, {"row0:search"}, 0,
         false, 2},
        {"a row step without a colon is a file", {"row02"}, {"needs: step row02"}, {}, 119},
        {"a row past the last presses nothing", {"row12"}, {"needs: step row12"}, {}},
        {"play", {"play"}, {"needs: step play"}, {}, 0, false, -1, true, true},
        {"\"row\" is too short to press anything", {"row", "play"}, {"needs: step row"}, {"play"}},
        {"four bytes are too short", {"row0"}, {"needs: step row0"}, {}},
        {"no row number", {"rowx:get"}, {"needs: step rowx:get"}, {}},
        {"a negative row", {"row-1:get"}, {"needs: step row-1:get"}, {}},
        {"a row beyond every id", {"row99999999999999999999:get"}, {"needs: step row99999999999999999999:get"}, {}},
        {"another word", {"jump"}, {"needs: step jump"}, {}},
        {"a decision waits for its own screen", {"download", "row0:get"}, {}, {"download", "row0:get"}},
        {"no steps", {}, {}, {}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        Screen& s = make_screen();
        // Three default rows have no place, so each counts as missing unless the case sets placed.
        s.rows.resize(3);
        if (c.placed) {
            for (NeedRow& row : s.rows) {
                row.place = "/placed";
            }
        }
        s.needs_steps = c.steps;
        s.show_needs("");
        // Only the step lines are compared, since laying out the needs screen logs lines of its
        // own.
        std::vector<std::string> after;
        for (const std::string& line : lines) {
            if (line.starts_with("needs: step")) {
                after.push_back(line);
            }
        }
        EXPECT_EQ(after, c.log);
        EXPECT_EQ(s.needs_steps, c.left);
        EXPECT_EQ(s.pick_pending, c.pick_id != 0);
        if (c.pick_id != 0) {
            EXPECT_EQ(s.pick.purpose, c.pick_id);
            EXPECT_EQ(s.want_folder, c.folder);
        }
        for (std::size_t i = 0; i < s.rows.size(); ++i) {
            // Only the row named by tried is marked, or none when tried is -1.
            EXPECT_EQ(s.rows[i].tried, static_cast<int>(i) == c.tried) << i;
        }
        EXPECT_EQ(s.finished, c.finished);
    }
}

// take_needs_step(true) takes only a needs-screen step such as "play", and take_needs_step(false)
// takes only a decision such as "later" or "download". Both look at the front alone and return ""
// when it is of the other kind, leaving the queue as it was.
TEST_F(ScreenEntries, DecisionsAndNeedsScreenStepsWaitForTheirOwnKind)
{
    Screen& s = make_screen();
    s.needs_steps = {"later", "play", "download"};
    EXPECT_EQ(s.take_needs_step(true), "");
    EXPECT_EQ(s.take_needs_step(false), "later");
    EXPECT_EQ(s.take_needs_step(false), "");
    EXPECT_EQ(s.take_needs_step(true), "play");
    EXPECT_EQ(s.take_needs_step(true), "");
    EXPECT_EQ(s.take_needs_step(false), "download");
    EXPECT_EQ(s.take_needs_step(false), "");
    // Only the three steps taken are logged; the refusals add no line.
    EXPECT_EQ(lines, (std::vector<std::string>{"needs: step later", "needs: step play", "needs: step download"}));
}

} // namespace
