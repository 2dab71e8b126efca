// The corner note: which note shows when, how long and how opaque, what
// opening the menu does to it, and its box at several window sizes.
#include "corner_fixture.h"

#include "orvex/sdl/text/text_layout.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace {

namespace fs = std::filesystem;

using menutest::CornerTest;
using menutest::Extent;

// The start note handed in through the hooks; the tests check that note() reports it as "start
// note", and they never compare its text.
const char* const kNote = "Press F5 to save.";

// The box's fill alpha, 158, faded to `alpha`.
int faded_fill(int alpha)
{
    // Adding 127 before dividing by 255 rounds to the nearest whole value. For example, alpha 128
    // gives (20224 + 127) / 255 = 79, alpha 255 gives 158, and alpha 0 gives 0.
    return (158 * alpha + 127) / 255;
}

// One settings file, plus opacities sampled at times measured from the frame that started the
// note.
struct FadeCase {
    const char* name;
    std::string settings;
    std::vector<std::pair<std::uint64_t, int>> alphas;  // ms into the note, opacity
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const FadeCase& c, std::ostream* out)
{
    *out << c.name;
}

class CornerFadeTest : public CornerTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(CornerFadeTest, FadesInAndOutOverTheNotesTime)
{
    const FadeCase& c = GetParam();
    // The settings file is written before the menu is made, so it is already in place when the
    // menu starts.
    settings_file(c.settings);
    window(1280, 720);
    orvex::sdl::MenuHooks made = clocked_hooks();
    made.start_note = kNote;
    make_menu(std::move(made));
    // The first frame, at 1000 ms, starts the note, and every sampled time below is added to 1000.
    // In Defaults the opacity rises from 0 through 128 at 200 ms to 255 at 400 ms, then falls
    // through 128 at 9600 ms to 0 at 10000 ms.
    frame_at(1000);
    ASSERT_EQ(note(), "start note");
    for (const auto& [ms, alpha] : c.alphas) {
        // Each failure is tagged with the sampled time, because one test checks several times.
        SCOPED_TRACE(ms);
        frame_at(1000 + ms);
        EXPECT_EQ(state().corner_alpha, alpha);
        // Inside the box, left of its text: the fill, faded.
        EXPECT_EQ(last.at(24, 700).a, faded_fill(alpha));
    }
}

// The name generator turns each case's name into the test's suffix. NoFadeIn jumps from 0 straight
// to 255 one millisecond in, and NoFadeOut holds 255 until 4999 ms and drops to 0 at 5000 ms.
INSTANTIATE_TEST_SUITE_P(
    Settings, CornerFadeTest,
    ::testing::Values(FadeCase{"Defaults", "{}", {{0, 0}, {200, 128}, {400, 255}, {9600, 128}, {10000, 0}}},
                      FadeCase{"NoFadeIn", R"({"hint_fade_in_seconds": 0})", {{0, 0}, {1, 255}, {9600, 128}}},
                      FadeCase{"NoFadeOut",
                               R"({"hint_fade_out_seconds": 0, "hint_seconds": 5})",
                               {{0, 0}, {400, 255}, {4999, 255}, {5000, 0}}}),
    [](const ::testing::TestParamInfo<FadeCase>& info) { return info.param.name; });

TEST_F(CornerTest, AnUnchangedNoteHandsTheSamePictureAgain)
{
    window(1280, 720);
    make_menu(clocked_hooks());
    frame_at(1000);
    // By 1500 ms the note is 500 ms old, past the 400 ms it takes Defaults to reach 255, so the
    // frames at 1600 and 1700 have nothing to change.
    frame_at(1500);
    const std::uint64_t serial = last.serial;
    const int before = pictures;
    frame_at(1600);
    frame_at(1700);
    EXPECT_EQ(last.serial, serial);
    // Both frames still hand a picture; only the serial stays put, because nothing was drawn
    // again.
    EXPECT_EQ(pictures, before + 2);
}

struct SequenceCase {
    const char* name;
    std::string settings;
    bool start_note;
    std::int64_t notice_at;  // ms into the run, -1 for none
    std::vector<std::pair<std::uint64_t, const char*>> notes;  // ms into the run, the note showing
    // The expected corner log lines followed by the update-notice lines, in that order, whichever
    // order they were logged in.
    std::vector<std::string> corner_lines;
};

void PrintTo(const SequenceCase& c, std::ostream* out)
{
    *out << c.name;
}

class CornerSequenceTest : public CornerTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(CornerSequenceTest, ShowsTheNotesInTurn)
{
    const SequenceCase& c = GetParam();
    settings_file(c.settings);
    window(640, 360);
    orvex::sdl::MenuHooks made = clocked_hooks();
    // An empty note means no start note, so the run begins with the hint or with nothing.
    made.start_note = c.start_note ? kNote : "";
    made.version = "1.2.0";
    make_menu(std::move(made));
    // The version and update tag give the notice something to name; they produce the "Sample Quest
    // 1.4.0" seen in kNoticeLine.
    state().known_update.tag = "v1.4.0";
    bool notice_due = c.notice_at >= 0;
    frame_at(1000);
    for (const auto& [ms, expected] : c.notes) {
        // The notice fires once, at exactly its own time, before the run goes on to the sample
        // time. In NoticeInterruptsTheStartNote the sample at 5000 first runs to 6000, raises the
        // notice, and only then checks the note.
        if (notice_due && ms >= static_cast<std::uint64_t>(c.notice_at)) {
            run_to(1000 + static_cast<std::uint64_t>(c.notice_at));
            state().update_notice();
            notice_due = false;
        }
        run_to(1000 + ms);
        EXPECT_EQ(note(), expected) << "at " << ms << " ms";
    }
    // The two groups are joined corner lines first, so a case's expected list follows that order.
    // Where the start note returns after a notice, kStartLine appears twice.
    std::vector<std::string> corner = lines_from("menu: the corner: ");
    for (const std::string& line : lines_from("menu: the update notice: ")) {
        corner.push_back(line);
    }
    EXPECT_EQ(corner, c.corner_lines);
    // The hot key leads to the prompt only in the cases that raised a notice.
    EXPECT_EQ(state().hotkey_opens_prompt, c.notice_at >= 0);
    // Checked only when the last expected note is empty: one more frame must hand no picture at
    // all.
    if (c.notes.back().second == std::string()) {
        // Nothing shows: no picture either.
        const int before = pictures;
        frame_at(clock_ms + 100);
        EXPECT_EQ(pictures, before);
    }
}

const char* const kStartLine = "menu: the corner: the start note";
const char* const kHintLine = "menu: the corner: the SETUP hint";
const char* const kNoticeLine = "menu: the update notice: Sample Quest 1.4.0 (Shift + Alt + F1)";

// A frame every 100 ms: a note's clock starts at the frame after the one
// that started it.
INSTANTIATE_TEST_SUITE_P(
    Runs, CornerSequenceTest,
    ::testing::Values(
        SequenceCase{"StartNoteThenHint",
                     "{}",
                     true,
                     -1,
                     {{0, "start note"}, {9900, "start note"}, {10000, "SETUP"}, {20000, "SETUP"}, {20100, ""},
                      {40000, ""}},
                     {kStartLine, kHintLine}},
        SequenceCase{"StartNoteWithoutHint",
                     R"({"hint_starts": 0})",
                     true,
                     -1,
                     {{0, "start note"}, {9900, "start note"}, {10000, ""}, {30000, ""}},
                     {kStartLine}},
        SequenceCase{"HintAlone", "{}", false, -1, {{0, "SETUP"}, {9900, "SETUP"}, {10000, ""}}, {kHintLine}},
        SequenceCase{"Nothing", R"({"hint_starts": 0})", false, -1, {{0, ""}, {20000, ""}}, {}},
        SequenceCase{"NoticeInterruptsTheStartNote",
                     "{}",
                     true,
                     5000,
                     {{4900, "start note"},
                      {5000, "notice"},
                      {20000, "notice"},
                      {20100, "start note"},
                      {30100, "start note"},
                      {30200, "SETUP"},
                      {40200, "SETUP"},
                      {40300, ""}},
                     {kStartLine, kStartLine, kHintLine, kNoticeLine}},
        SequenceCase{"NoticeReplacesTheHintForGood",
                     R"({"update_notice_seconds": 5})",
                     false,
                     3000,
                     {{2900, "SETUP"}, {3000, "notice"}, {8000, "notice"}, {8100, ""}, {30000, ""}},
                     {kHintLine, kNoticeLine}},
        SequenceCase{"NoticeAfterTheNotes",
                     "{}",
                     true,
                     25000,
                     {{20100, ""}, {25000, "notice"}, {40000, "notice"}, {40100, ""}},
                     {kStartLine, kHintLine, kNoticeLine}}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

// No window is made here, yet the unfinished form of the notice is still logged and becomes the
// note.
TEST_F(CornerTest, AnUnfinishedUpdateIsNamedWithThisCopysVersion)
{
    orvex::sdl::MenuHooks made = clocked_hooks();
    made.version = "1.2.0";
    make_menu(std::move(made));
    // The version is set before update_notice, so the notice takes the unfinished form and names
    // both versions.
    state().unfinished_version = "1.4.0";
    state().update_notice();
    EXPECT_EQ(lines_from("menu: the update notice: "),
              std::vector<std::string>{"menu: the update notice: 1.4.0 did not finish (this is 1.2.0)"});
    EXPECT_EQ(note(), "notice");
}

TEST_F(CornerTest, OpeningTheMenuEndsEveryNoteAndDropsTheWaitingOnes)
{
    window(640, 360);
    orvex::sdl::MenuHooks made = clocked_hooks();
    made.start_note = kNote;
    make_menu(std::move(made));
    frame_at(1000);
    run_to(3000);
    // The notice arrives at 3000 ms, while the start note is two seconds into its time.
    state().update_notice();
    run_to(4000);
    // The notice shows, and both the start note and the hint wait behind it; opening the menu must
    // then drop them.
    ASSERT_EQ(note(), "notice");
    ASSERT_TRUE(state().start_note_waiting);
    ASSERT_TRUE(state().setup_hint_waiting);

    state().open(0);
    const auto& s = state();
    EXPECT_FALSE(s.corner_shown);
    EXPECT_FALSE(s.notice_shown);
    EXPECT_FALSE(s.start_note_shown);
    EXPECT_FALSE(s.start_note_waiting);
    EXPECT_FALSE(s.setup_hint_waiting);
    // Only the prompt it leads to clears the hot key's promise.
    EXPECT_TRUE(s.hotkey_opens_prompt);
    // After the menu closes, nothing comes back through 60000 ms: the dropped notes stay dropped
    // and no picture is handed.
    run_to(5000);
    state().close();
    const int before = pictures;
    run_to(60000);
    EXPECT_EQ(note(), "");
    EXPECT_EQ(pictures, before);
}

TEST_F(CornerTest, ATestRunShowsNoNote)
{
    // This test sets the test-run variable itself and checks that it switches the hot key off in
    // the ready line.
    kv3test::EnvVar test_run("HEXFALL_KIT_TEST", std::string("1"));
    // An old start-count file is written so the test can check at the end that a test run leaves
    // it in place.
    kv3test::write_file(fs::path(folder("data")) / "setup-hint.txt", "3\n");
    window(640, 360);
    orvex::sdl::MenuHooks made = clocked_hooks();
    made.start_note = kNote;
    make_menu(std::move(made));
    EXPECT_EQ(lines.back(), "menu: ready (keys off: HEXFALL_KIT_TEST)");
    frame_at(1000);
    state().update_notice();
    run_to(30000);
    EXPECT_EQ(pictures, 0);
    EXPECT_EQ(note(), "");
    EXPECT_TRUE(lines_from("menu: the corner: ").empty());
    // In a test run the notice is still logged once and still arms the hot key, even though
    // nothing is drawn.
    EXPECT_EQ(lines_from("menu: the update notice: ").size(), 1u);
    EXPECT_TRUE(state().hotkey_opens_prompt);
    EXPECT_TRUE(fs::exists(fs::path(folder("data")) / "setup-hint.txt"));
}

TEST_F(CornerTest, TheOldStartCountIsRemovedOnce)
{
    kv3test::write_file(fs::path(folder("data")) / "setup-hint.txt", "3\n");
    make_menu(clocked_hooks());
    // The first menu deletes the file and logs that it did; the second finds nothing, so the count
    // stays at one.
    EXPECT_FALSE(fs::exists(fs::path(folder("data")) / "setup-hint.txt"));
    EXPECT_EQ(lines_from("menu: the old start count").size(), 1u);
    EXPECT_EQ(lines.back(), "menu: ready (Shift + Alt + F1, the hint shows)");
    make_menu(clocked_hooks());
    EXPECT_EQ(lines_from("menu: the old start count").size(), 1u);
}

// A note of about 120 points a line's worth at size 17, several times over.
const char* const kLongNote =
    "Press F5 to save your game at any time, F9 to load the last save, and Shift + Alt + F1 for the "
    "setup menu with its checks and updates.";
// At the narrow width this wraps into exactly three lines, as ThreeLines checks.
const char* const kThreeLines =
    "Press F5 to save your game at any time, F9 to load the last save, Tab for the map and J for the journal.";

// A window in points, its pixels per point, a text, and the wrap width the box is expected to use.
struct BoxCase {
    const char* name;
    int width;
    int height;
    int density;
    std::string text;
    // The cases follow the window width minus 68, capped at 640: 400 gives 332, 640 gives 572, and
    // 1280 and 2000 give 640.
    int wrap_width;
    int lines;  // -1: not checked
};

void PrintTo(const BoxCase& c, std::ostream* out)
{
    *out << c.name;
}

class CornerBoxTest : public CornerTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(CornerBoxTest, TheStartNotesBoxFitsItsWrappedLines)
{
    const BoxCase& c = GetParam();
    orvex::sdl::MenuHooks made = clocked_hooks();
    made.start_note = kNote;
    make_menu(std::move(made));
    hand_made_canvas(c.width, c.height, c.density);
    auto& s = state();
    // The text and full opacity are set directly and then drawn once, so the box's size depends
    // only on this text.
    s.start_note_text = c.text;
    s.corner_alpha = 255;
    s.draw_corner();

    // The test wraps the text itself with the same font and size 17 to work out the box the corner
    // should draw.
    const std::vector<std::string> wrapped = orvex::sdl::wrap_text(s.body_font, c.text, 17, c.wrap_width);
    if (c.lines >= 0) {
        EXPECT_EQ(static_cast<int>(wrapped.size()), c.lines);
    }
    int widest = 0;
    for (const std::string& line : wrapped) {
        widest = std::max(widest, s.body_font.width(line, 17));
        EXPECT_LE(s.body_font.width(line, 17), c.wrap_width);
    }
    // The box is 28 points wider than its widest line and 20 points taller than its lines stacked
    // together.
    const int box_w = 28 + widest;
    const int box_h = static_cast<int>(wrapped.size()) * s.body_font.line_height(17) + 20;
    const int d = c.density;
    const Extent e = canvas_extent();
    // Extents are in pixels: the box starts 20 points from the left, and its last row sits 16
    // points above the window's bottom. For example, TwiceThePixels expects (720 - 16) * 2 - 1 =
    // 1407.
    EXPECT_EQ(e.left, 20 * d);
    EXPECT_EQ(e.width(), box_w * d);
    EXPECT_EQ(e.bottom, (c.height - 16) * d - 1);
    EXPECT_EQ(e.height(), box_h * d);

    // The outline is one point wide, over the fill's left edge.
    if (box_h > 0) {
        const std::vector<std::uint8_t> bytes = canvas_bytes();
        // The row through the middle of the box: half the box's pixel height above its bottom
        // edge.
        const std::size_t row = static_cast<std::size_t>((c.height - 16) * d - box_h * d / 2);
        // Reads the red byte of pixel x on that row; rows are the canvas width in pixels times 4
        // bytes.
        const auto red = [&](int x) {
            return bytes[(row * static_cast<std::size_t>(c.width * d) + static_cast<std::size_t>(x)) * 4];
        };
        // The last pixel column of the one-point outline is bright red, and the column right after
        // it is the fill's red of 8.
        EXPECT_GT(red(20 * d + d - 1), 100);
        EXPECT_EQ(red(20 * d + d), 8);
    }

    // Faded, every pixel keeps its colour and has its alpha scaled, the
    // box's whole scaled area included.
    const std::vector<std::uint8_t> full = canvas_bytes();
    // The same drawing at half opacity. A full-alpha fill pixel of 158 should become (158 * 128 +
    // 127) / 255 = 79.
    s.corner_alpha = 128;
    s.draw_corner();
    const std::vector<std::uint8_t> faded = canvas_bytes();
    ASSERT_EQ(full.size(), faded.size());
    int mismatched = 0;
    for (std::size_t i = 0; i < full.size(); i += 4) {
        const bool same_colour = full[i] == faded[i] && full[i + 1] == faded[i + 1] && full[i + 2] == faded[i + 2];
        // A pixel counts as a mismatch when its colour changed or its alpha is not the rounded
        // scaled value; a transparent pixel passes by staying 0.
        mismatched += same_colour && faded[i + 3] == (full[i + 3] * 128 + 127) / 255 ? 0 : 1;
    }
    EXPECT_EQ(mismatched, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, CornerBoxTest,
    ::testing::Values(BoxCase{"Narrow400", 400, 300, 1, kLongNote, 332, -1},
                      BoxCase{"Wide2000", 2000, 600, 1, kLongNote, 640, -1},
                      BoxCase{"TwiceThePixels", 1280, 720, 2, kLongNote, 640, -1},
                      BoxCase{"ThreeLines", 400, 300, 1, kThreeLines, 332, 3},
                      BoxCase{"NoLines", 640, 360, 1, "", 572, 0}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return info.param.name; });

struct NoticeBoxCase {
    const char* name;
    bool notice;
    std::string unfinished;
    std::string title;
    std::string second;
};

void PrintTo(const NoticeBoxCase& c, std::ostream* out)
{
    *out << c.name;
}

class CornerLineBoxTest : public CornerTest, public ::testing::WithParamInterface<NoticeBoxCase> {};

TEST_P(CornerLineBoxTest, OneLineBoxesHoldTheTitleAndTheKey)
{
    const NoticeBoxCase& c = GetParam();
    make_menu(clocked_hooks());
    // An 800 by 450 point canvas at two pixels per point, so every point measure below is doubled.
    hand_made_canvas(800, 450, 2);
    auto& s = state();
    s.known_update.tag = "v1.4.0";
    s.unfinished_version = c.unfinished;
    if (c.notice) {
        s.update_notice();
    }
    // Without the notice the corner shows the SETUP hint, which takes the same one-line box.
    ASSERT_EQ(note(), c.notice ? "notice" : "SETUP");
    s.corner_alpha = 255;
    s.draw_corner();
    // The box width in points: 14 padding, the title at size 21, an 11 gap, the second text at
    // size 21, and 14 more padding.
    const int w = 14 + s.title_font.width(c.title, 21) + 11 + s.body_font.width(c.second, 21) + 14;
    const Extent e = canvas_extent();
    EXPECT_EQ(e.left, 40);
    EXPECT_EQ(e.width(), 2 * w);
    // (450 - 16) * 2 - 1 = 867, the last pixel row of a box 16 points above the bottom; the box is
    // 39 points, or 78 pixels, high.
    EXPECT_EQ(e.bottom, 2 * (450 - 16) - 1);
    EXPECT_EQ(e.height(), 2 * 39);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, CornerLineBoxTest,
    ::testing::Values(NoticeBoxCase{"SetupHint", false, "", "SETUP", "Shift + Alt + F1"},
                      NoticeBoxCase{"UpdateAvailable", true, "", "UPDATE AVAILABLE",
                                    "1.4.0 \xC2\xB7 press Shift + Alt + F1"},
                      NoticeBoxCase{"UpdateDidNotFinish", true, "1.4.0", "UPDATE DIDN'T FINISH",
                                    "press Shift + Alt + F1"}),
    [](const ::testing::TestParamInfo<NoticeBoxCase>& info) { return info.param.name; });

} // namespace
