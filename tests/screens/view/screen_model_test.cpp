/*
 * Tests of launcher.model(), which turns the launcher's view, jobs, games and options into the
 * UiModel the UI draws. That model carries the screen name and head, grouped buttons, status line
 * and its kind, update box, confirm variants, work progress, notes layout and game page lines.
 * Each test sets fields on the fixture's launcher, builds the model and checks its fields. Many
 * also check that long text is cut with an ellipsis to a line budget, using the fixture's measurer
 * and lines_of. Later tests check what model() keeps between calls: the game page's notes lines
 * keep their address until something they come from changes, and the logs of what's new and of cut
 * text come once per change. The last test checks that building the model writes nothing back into
 * the view.
 */
#include "tests/screens/screen_fixture.h"

#include "tests/support/temp_folder.h"

#include "upgrades/versions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sdlfe::Launcher;
using sdlfe::UiModel;
using screentest::ScreenTest;
using screentest::words;

using S = Launcher::ScreenKind;
using C = Launcher::ConfirmKind;

// Words and status lines end in this one character when cut. Paths and row lines are checked for
// three dots instead.
const std::string ellipsis = "\u2026";

using ScreenModel = ScreenTest;

// Counts matches of part in text. Each search starts one past the last hit, so overlapping matches
// count: count_of("aaa", "aa") is 2.
int count_of(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST_F(ScreenModel, ScreenNamesAndHeads)
{
    // Each screen kind has its own name. Only main has the head "main", and with no single-game
    // option the heading stays HEXFALL everywhere.
    const std::pair<S, const char*> names[] = {
        {S::main, "main"},   {S::find, "find"},   {S::confirm, "confirm"}, {S::work, "work"},      {S::notes, "notes"},
        {S::data, "data"},   {S::update, "update"}, {S::copies, "copies"}, {S::game_page, "game"},
    };
    for (const auto& [kind, name] : names) {
        launcher.view.screen = kind;
        const UiModel model = launcher.model();
        EXPECT_EQ(model.screen, name);
        EXPECT_EQ(model.head, kind == S::main ? "main" : "launcher") << name;
        EXPECT_EQ(model.heading, "HEXFALL") << name;
    }
}

TEST_F(ScreenModel, StartsFromTheRecordsDefaults)
{
    // With nothing set, the copies screen shows the model's defaults. The status is empty and not
    // good, hence "bad". The title names the selected game: 0 is Korvath 3, 1 is Quillmoor.
    launcher.view.screen = S::copies;
    const UiModel model = launcher.model();
    EXPECT_EQ(model.fraction, 0.0f);
    EXPECT_EQ(model.notes_size, 14);
    EXPECT_EQ(model.notes_width, 470);
    EXPECT_EQ(model.notes_gap, 14);
    EXPECT_EQ(model.notes_line, 20);
    EXPECT_EQ(model.status_kind, "bad");
    EXPECT_EQ(model.title, "KORVATH 3 ON THIS COMPUTER");
    launcher.selected_game = 1;
    EXPECT_EQ(launcher.model().title, "QUILLMOOR ON THIS COMPUTER");
}

TEST_F(ScreenModel, ButtonsGoToTheirGroupsWithTheirListIndex)
{
    Launcher::Button play;
    play.place = "card0";
    play.label = "PLAY";
    play.style = "amber";
    Launcher::Button tick;
    tick.place = "ticks";
    tick.label = "Korvath 3";
    tick.sub = "1.0 \u2192 1.1";
    tick.sub_keep = 3;
    tick.state = "waiting";
    tick.enabled = false;
    Launcher::Button gear = play;
    gear.label = "GEAR";
    // Buttons are grouped by place, and each keeps its index in view.buttons. GEAR, third in the
    // list, is second in card0 with index 2. The fields run index, label, sub, style, enabled,
    // sub_keep, state.
    launcher.view.buttons = {play, tick, gear};

    const UiModel model = launcher.model();
    ASSERT_EQ(model.button_groups.size(), 2u);
    const auto& card = model.button_groups.at("card0");
    ASSERT_EQ(card.size(), 2u);
    EXPECT_EQ(card[0], (sdlfe::UiButton{0, "PLAY", "", "amber", true, 0, ""}));
    EXPECT_EQ(card[1].index, 2);
    EXPECT_EQ(card[1].label, "GEAR");
    EXPECT_EQ(model.button_groups.at("ticks")[0],
              (sdlfe::UiButton{1, "Korvath 3", "1.0 \u2192 1.1", "", false, 3, "waiting"}));
}

TEST_F(ScreenModel, RowLinesAreCutToTheirWidthKeepingTheirStart)
{
    // Body at 12: 386 wide holds 64 characters.
    const std::string path = "/home/" + std::string(80, 'x') + "/kv3";
    // The second line is 6 + 80 + 4 = 90 characters. Cut, it keeps its first six characters,
    // "/home/", puts "..." in the middle and still ends in "kv3". The short first line is left
    // whole.
    sdlfe::UiPanel row;
    row.lines = {{"short", "", 0}, {path, "dim", 6}};
    launcher.view.rows = {row};
    const UiModel model = launcher.model();
    ASSERT_EQ(model.rows.size(), 1u);
    EXPECT_EQ(model.rows[0].lines[0].text, "short");
    const std::string cut = model.rows[0].lines[1].text;
    EXPECT_LE(measurer.text_width(cut, 12, true), 386);
    EXPECT_EQ(cut.substr(0, 6), "/home/");
    EXPECT_NE(cut.find("..."), std::string::npos);
    EXPECT_EQ(cut.substr(cut.size() - 3), "kv3");
    // The cut is only in the model. The view's row still holds the whole path.
    EXPECT_EQ(launcher.view.rows[0].lines[1].text, path);
}

TEST_F(ScreenModel, EmptyTextOnlyWithoutPanels)
{
    // The empty text shows only while there are no panels. One panel, even an empty one, hides it.
    launcher.view.empty_text = "No games yet";
    EXPECT_EQ(launcher.model().empty, "No games yet");
    launcher.view.panels.resize(1);
    EXPECT_EQ(launcher.model().empty, "");
}

TEST_F(ScreenModel, JobCardShowsProgressOnlyForAPanelThatExistsWithLines)
{
    sdlfe::UiPanel card;
    card.lines = {{"Getting its game files...", "amber", 0}};
    launcher.view.panels = {card, sdlfe::UiPanel{}};
    launcher.jobs.testing_work() = sdlfe::new_work();
    // A fraction of 0.25 shows as 25%, joined to the stage by a middle dot.
    launcher.jobs.work()->last_progress = {"Downloading", 0.25, ""};

    struct Case {
        bool flag;
        bool job;
        int panel;
        bool shown;
    };
    // Progress replaces the card's first line only when the flag is on, a job exists and the panel
    // index names a panel with lines. Panel 1 is empty, and -1, 2 and 99 lie outside the two
    // panels.
    const Case cases[] = {
        {true, true, 0, true},   {false, true, 0, false}, {true, false, 0, false}, {true, true, -1, false},
        {true, true, 1, false},  {true, true, 2, false},  {true, true, 99, false},
    };
    for (const Case& c : cases) {
        launcher.jobs.set_job_card(c.flag);
        launcher.jobs.set_job_card_panel(c.panel);
        // The work is held here and put back after each model, so a case without a job doesn't
        // lose it for the next case.
        sdlfe::Work* held = launcher.jobs.work();
        if (!c.job) {
            launcher.jobs.testing_work() = nullptr;
        }
        const UiModel model = launcher.model();
        launcher.jobs.testing_work() = held;
        EXPECT_EQ(model.panels[0].lines[0].text,
                  c.shown ? "Downloading \u00b7 25%" : "Getting its game files...")
            << "flag " << c.flag << ", job " << c.job << ", panel " << c.panel;
        EXPECT_TRUE(model.panels[1].lines.empty());
    }
    // On the find screen the card keeps its own line, even with all three conditions met.
    launcher.view.screen = S::find;
    launcher.jobs.set_job_card(true);
    launcher.jobs.set_job_card_panel(0);
    EXPECT_EQ(launcher.model().panels[0].lines[0].text, "Getting its game files...");
}

TEST_F(ScreenModel, HintOfTheFocusedOrHoveredButtonTakesTheStatusLine)
{
    launcher.view.status = "All up to date";
    launcher.view.status_good = true;
    launcher.view.buttons.resize(3);
    launcher.view.buttons[0].note = "Plays Korvath 3";
    launcher.view.buttons[1].note = "Removes it";
    struct Case {
        int focus;
        int hover;
        const char* status;
        const char* kind;
    };
    // Any focus other than -1 rules out the hover: focus 2 (no note) and focus 3 (past the end)
    // both leave the status alone, although hover 0 has a note. A hover out of range, 3 or -7, is
    // ignored too. A hint always shows as "bad", since status_good belongs to the view's own
    // status.
    const Case cases[] = {
        {-1, -1, "All up to date", "good"},  {0, 1, "Plays Korvath 3", "bad"}, {-1, 1, "Removes it", "bad"},
        {2, 0, "All up to date", "good"},    {3, 0, "All up to date", "good"}, {-1, 3, "All up to date", "good"},
        {-1, -7, "All up to date", "good"},
    };
    for (const Case& c : cases) {
        launcher.view.focus = c.focus;
        launcher.view.hover = c.hover;
        const UiModel model = launcher.model();
        EXPECT_EQ(model.status, c.status) << "focus " << c.focus << ", hover " << c.hover;
        EXPECT_EQ(model.status_kind, c.kind) << "focus " << c.focus << ", hover " << c.hover;
    }
}

TEST_F(ScreenModel, MainScreenStatusFitsBesideTheHeading)
{
    // Title at 30: "HEXFALL" takes 105, leaving 585 (561 after the margin),
    // that is 93 characters a line at size 12, on 3 lines.
    launcher.view.status = words(40, "status");
    // Forty words need more than three lines, so the status is cut to three and ends in the
    // ellipsis.
    const UiModel model = launcher.model();
    EXPECT_EQ(lines_of(model.status, 12, 585), 3);
    EXPECT_EQ(model.status.substr(model.status.size() - ellipsis.size()), ellipsis);
    EXPECT_EQ(model.package, "Hexfall launcher 2.4.1");
}

TEST_F(ScreenModel, HeaderOfTheScreensGame)
{
    // For game 2 on the game page the game's name rides beside the launcher heading, as kind
    // "with".
    launcher.view.screen = S::game_page;
    launcher.view.page.game = 2;
    UiModel model = launcher.model();
    EXPECT_EQ(model.game, "KORVATH 1 REWOVEN");
    EXPECT_EQ(model.heading_kind, "with");
    EXPECT_EQ(model.head, "launcher");

    struct Case {
        int game;
        const char* badge;
        const char* kind;
    };
    // Title at 36: over 520 is more than 28 characters.
    const Case cases[] = {
        {1, "QM+?64", "own"},
        {2, "K1?64", "own"},
        {6, "VD?64", "own long"},
    };
    // With single_game the head becomes "game", and the heading and badge come from that game's
    // catalog entry. The separate game line goes empty. single_expansion sets the same head.
    launcher.options.single_game = true;
    for (const Case& c : cases) {
        launcher.view.page.game = c.game;
        model = launcher.model();
        EXPECT_EQ(model.head, "game");
        EXPECT_EQ(model.heading, upgrades::update::catalog_game(c.game).heading);
        EXPECT_EQ(model.badge, c.badge);
        EXPECT_EQ(model.heading_kind, c.kind);
        EXPECT_EQ(model.game, "");
    }
    launcher.options.single_game = false;
    launcher.options.single_expansion = true;
    EXPECT_EQ(launcher.model().head, "game");
}

TEST_F(ScreenModel, UpdateAllBoxByItsState)
{
    // Row fields as used here: game, name, old version, new version, ticked, an unchecked flag,
    // state, reason. The sub is "old → new" when the old version is known, else the new one alone.
    launcher.view.update_all.rows = {
        {3, "Korvath 1", "1.0", "1.1", true, false, 3, ""},
        {4, "Osric", "", "2.0", true, false, 5, "no download"},
        {5, "Osric Mod", "", "1.0", true, false, 2, ""},
        {-1, "Hexfall launcher", "2.4.1", "2.5.0", true, false, 1, ""},
        {6, "Vedra", "", "1.0", false, false, 6, ""},
        {7, "Other", "", "1.0", true, false, 4, "busy"},
    };
    // In state 1 the box asks, and it lists no items.
    launcher.view.update_all.state = 1;
    UiModel model = launcher.model();
    EXPECT_EQ(model.variant, "updates");
    EXPECT_EQ(model.title, "UPDATE ALL?");
    EXPECT_EQ(model.text, "Untick any you want to leave for now.");
    EXPECT_TRUE(model.items.empty());

    launcher.view.update_all.state = 2;
    model = launcher.model();
    EXPECT_EQ(model.variant, "updating");
    EXPECT_EQ(model.title, "UPDATING");
    EXPECT_EQ(model.text, "");
    // The seventh field picks each item's word and kind: 1 waiting/dim, 2 starting/going, 3
    // done/good, 4 skipped/gray, 5 failed/bad, 6 left for now/gray. Skipped and failed add the
    // reason after a colon.
    const std::vector<sdlfe::UiItem> items = {
        {"Korvath 1", "1.0 \u2192 1.1", "done", "good"},
        {"Osric", "2.0", "failed: no download", "bad"},
        {"Osric Mod", "1.0", "starting", "going"},
        {"Hexfall launcher", "2.4.1 \u2192 2.5.0", "waiting", "dim"},
        {"Vedra", "1.0", "left for now", "gray"},
        {"Other", "1.0", "skipped: busy", "gray"},
    };
    EXPECT_EQ(model.items, items);

    launcher.view.update_all.state = 3;
    model = launcher.model();
    EXPECT_EQ(model.variant, "updated");
    EXPECT_EQ(model.title, "UPDATES");
    // The restart note comes from Osric's failed row (state 5). Once that row is done the text
    // empties, even though Other is still skipped.
    EXPECT_EQ(model.text, "One didn't update, so the launcher waits for you: it restarts.");
    launcher.view.update_all.rows[1].state = 3;
    EXPECT_EQ(launcher.model().text, "");

    // State 0 closes the box: no variant and no items.
    launcher.view.update_all.state = 0;
    model = launcher.model();
    EXPECT_EQ(model.variant, "");
    EXPECT_TRUE(model.items.empty());
}

TEST_F(ScreenModel, FindScreenWordsAndTheCopyInUse)
{
    launcher.view.screen = S::find;
    // Before any copy is known, the words name the selected game and the status stays empty under
    // variant "use".
    UiModel model = launcher.model();
    EXPECT_EQ(model.words.substr(0, 41), "Korvath 3 needs your own copy of the game");
    EXPECT_EQ(model.variant, "use");
    EXPECT_EQ(model.status, "");

    struct Case {
        bool no_movies;
        bool no_music;
        const char* status;
    };
    // Once Korvath 3's install is known, the status names its version and folder, and "No movies",
    // "No music" or both are added after a full stop.
    launcher.installs.kv3_install = {true, "/c/kv3", "1.3"};
    const Case cases[] = {
        {false, false, "Using Korvath 3 1.3 at /c/kv3"},
        {true, false, "Using Korvath 3 1.3 at /c/kv3. No movies."},
        {false, true, "Using Korvath 3 1.3 at /c/kv3. No music."},
        {true, true, "Using Korvath 3 1.3 at /c/kv3. No movies or music."},
    };
    for (const Case& c : cases) {
        launcher.play_options.kv3_no_movies = c.no_movies;
        launcher.play_options.kv3_no_music = c.no_music;
        EXPECT_EQ(launcher.model().status, c.status);
    }

    launcher.selected_game = 1;
    model = launcher.model();
    EXPECT_EQ(model.words.substr(0, 41), "Quillmoor needs your own copy of the game");
    EXPECT_EQ(model.status, "");
    launcher.installs.expansion_folder = "/c/qm";
    EXPECT_EQ(launcher.model().status, "Using Quillmoor at /c/qm");

    // A files_game of 4 swaps in find_text and reports game 4's files while files_state is 1. The
    // data label comes first when there is one. A note, or files_state 2, empties the status.
    launcher.actions.kept.files_game = 4;
    launcher.view.find_text = "Osric needs its files.";
    launcher.games[4].status.files_state = 1;
    launcher.games[4].status.files_where = "/games/osr";
    launcher.games[4].status.files_data = "data 1.0";
    model = launcher.model();
    EXPECT_EQ(model.words, "Osric needs its files.");
    EXPECT_EQ(model.status, "In use: data 1.0, /games/osr");
    launcher.games[4].status.files_data.clear();
    EXPECT_EQ(launcher.model().status, "In use: /games/osr");
    launcher.games[4].status.note = "found by the search, not set up yet";
    EXPECT_EQ(launcher.model().status, "");
    launcher.games[4].status.note.clear();
    launcher.games[4].status.files_state = 2;
    EXPECT_EQ(launcher.model().status, "");

    // The view's own status wins over all of these and drops the variant from "use" to "".
    launcher.view.status = "Nothing found there";
    model = launcher.model();
    EXPECT_EQ(model.status, "Nothing found there");
    EXPECT_EQ(model.variant, "");

    // Title at 13: 460 after the margin holds 76 characters a line.
    launcher.view.status = words(40, "nothing");
    launcher.view.find_text = words(40, "findtxt");
    model = launcher.model();
    // The status gets two lines and the words three, both at size 13 in 480.
    EXPECT_EQ(lines_of(model.status, 13, 480), 2);
    EXPECT_EQ(lines_of(model.words, 13, 480), 3);
}

TEST_F(ScreenModel, ConfirmScreenVariantsAndTheStatusLine)
{
    launcher.view.screen = S::confirm;
    launcher.view.status = "Checked";
    launcher.view.confirm_text = "Use it?";
    struct Case {
        C kind;
        const char* variant;
        const char* title;
        bool keeps_status;
    };
    // With needs_game 2, the needs question is titled and names game 2. At -1 it falls back to a
    // plain "ask".
    launcher.actions.kept.needs_game = 2;
    const Case cases[] = {
        {C::found, "found", "USE THESE GAME FILES?", false},
        {C::move_data, "ask", "", false},
        {C::old_copy, "ask", "", false},
        {C::vulkan, "ask long", "", false},
        {C::from_someone, "ask long", "", false},
        {C::no_music, "nomusic", "NO MUSIC ADDED", false},
        {C::needs, "ask titled", "DOWNLOAD KORVATH 1 REWOVEN?", false},
        {C::place, "ask", "", true},
    };
    // Every kind shares the same words, and only place keeps the view's status. The found question
    // adds its folder as "Into " plus the folder.
    for (const Case& c : cases) {
        launcher.view.confirm_kind = c.kind;
        const UiModel model = launcher.model();
        EXPECT_EQ(model.variant, c.variant) << static_cast<int>(c.kind);
        EXPECT_EQ(model.title, c.title) << static_cast<int>(c.kind);
        EXPECT_EQ(model.status, c.keeps_status ? "Checked" : "") << static_cast<int>(c.kind);
        EXPECT_EQ(model.words, "Use it?") << static_cast<int>(c.kind);
    }
    launcher.actions.kept.needs_game = -1;
    launcher.view.confirm_kind = C::needs;
    EXPECT_EQ(launcher.model().variant, "ask");

    launcher.view.confirm_kind = C::found;
    launcher.found_folder = "/media/disc";
    EXPECT_EQ(launcher.model().path, "Into /media/disc");
}

TEST_F(ScreenModel, PlaceConfirmNamesTheGameAndItsFolder)
{
    launcher.view.screen = S::confirm;
    launcher.view.confirm_kind = C::place;
    launcher.actions.kept.place_game = 2;
    // The title drops the tag's prefix and keeps 1.4.0. The place note gets a capital letter and a
    // full stop at the end of the words.
    launcher.games[2].check.release.tag = "kv1-v1.4.0";
    launcher.games[2].default_place = "/home/p/Hexfall/games";
    launcher.games[2].place_note = "it needs 2 GB";
    launcher.view.status = "Pick a place";
    UiModel model = launcher.model();
    EXPECT_EQ(model.variant, "place");
    EXPECT_EQ(model.title, "DOWNLOAD KORVATH 1 REWOVEN 1.4.0?");
    EXPECT_EQ(model.words, "The game and its game files go into this folder. Your pilots, saves, settings and mods "
                           "stay in your user folder. It needs 2 GB.");
    // The path is the game's default place until picked_place is set. From then on the picked
    // folder, cut if need be, takes its place.
    EXPECT_EQ(model.path, "/home/p/Hexfall/games");
    EXPECT_EQ(model.status, "Pick a place");

    launcher.actions.kept.picked_place = "/mnt/big/" + std::string(80, 'x');
    model = launcher.model();
    // Title at 14: 440 holds 62 characters; the first three stay.
    EXPECT_LE(measurer.text_width(model.path, 14, false), 440);
    EXPECT_EQ(model.path.substr(0, 3), "/mn");
    EXPECT_NE(model.path.find("..."), std::string::npos);
}

// The words and the status line share one height on the confirm screen. Only
// the place question keeps a status line; every other one clears it.
TEST_F(ScreenModel, ConfirmScreenBudgets)
{
    launcher.view.screen = S::confirm;
    launcher.view.confirm_text = words(120);
    launcher.actions.kept.needs_game = 2;
    launcher.games[3].place_note = words(120, "placenote");
    // status_lines is the status's line count at 13 in 460. size and width are the words' font
    // size and width, and word_lines is their budget there.
    struct Case {
        C kind;
        int place_game;
        bool path;  // a found folder or a place folder is known
        bool status;
        int status_lines;
        int size;
        int width;
        int word_lines;
    };
    const Case cases[] = {
        {C::move_data, -1, false, false, 0, 16, 460, 6},  // 159 / 25
        {C::move_data, -1, false, true, 0, 16, 460, 6},   // the status is cleared
        {C::vulkan, -1, false, false, 0, 16, 460, 7},     // 197 / 25
        {C::no_music, -1, false, false, 0, 15, 460, 3},   // 85 / 24
        {C::needs, -1, false, false, 0, 16, 460, 4},      // 123 / 25
        {C::found, -1, true, false, 0, 14, 540, 3},       // 70 / 22
        {C::found, -1, true, true, 0, 14, 540, 3},        // the status is cleared
        {C::place, 3, true, false, 0, 14, 460, 4},        // 101 / 22
        {C::place, 3, true, true, 2, 14, 460, 2},         // (101 - 48) / 22
        {C::place, 3, false, false, 0, 14, 460, 6},       // no folder: six lines
        {C::place, 3, false, true, 2, 14, 460, 4},        // (145 - 48) / 22
        {C::place, -1, false, true, 2, 16, 460, 4},       // asked plainly: (159 - 48) / 25
        {C::place, -1, false, false, 0, 16, 460, 6},      // 159 / 25
    };
    // Each case sets found_folder and game 3's default place together, so path covers the found
    // and the place questions alike. place_game -1 asks without a game's note, at size 16.
    for (const Case& c : cases) {
        launcher.view.confirm_kind = c.kind;
        launcher.actions.kept.place_game = c.place_game;
        launcher.found_folder = c.path ? "/media/disc" : "";
        launcher.games[3].default_place = c.path ? "/games" : "";
        launcher.view.status = c.status ? words(40, "stsline") : "";
        const UiModel model = launcher.model();
        const std::string label = model.variant + (c.path ? " with a path" : "") + (c.status ? " and a status" : "");
        EXPECT_EQ(lines_of(model.status, 13, 460), c.status_lines) << label;
        EXPECT_EQ(lines_of(model.words, c.size, c.width), c.word_lines) << label;
        // 120 words never fit any of these budgets, so every case ends its words in the ellipsis.
        EXPECT_EQ(model.words.substr(model.words.size() - ellipsis.size()), ellipsis) << label;
    }
}

TEST_F(ScreenModel, WorkScreenPercentRounding)
{
    launcher.view.screen = S::work;
    // With no job the bar is empty, the percent reads 0% and there is no title.
    UiModel model = launcher.model();
    EXPECT_EQ(model.fraction, 0.0f);
    EXPECT_EQ(model.percent, "0%");
    EXPECT_EQ(model.title, "");

    launcher.jobs.testing_work() = sdlfe::new_work();
    launcher.jobs.work()->title = "INSTALLING";
    struct Case {
        double fraction;
        float shown;
        const char* percent;
    };
    // The percent is the fraction times 100, rounded to the nearest whole number, with halves
    // going away from zero in these cases: 0.005 gives 1%, 0.5049 gives 50%, -0.005 gives -1%. The
    // bar is held to 0..1 but the percent is not, so 1.7 shows a full bar and 170%.
    const Case cases[] = {
        {0, 0.0f, "0%"},        {0.004, 0.004f, "0%"},   {0.005, 0.005f, "1%"},  {0.505, 0.505f, "51%"},
        {0.5049, 0.5049f, "50%"}, {1.0, 1.0f, "100%"}, {1.7, 1.0f, "170%"},  {-0.2, 0.0f, "-20%"},
        {-0.005, 0.0f, "-1%"},
    };
    for (const Case& c : cases) {
        launcher.jobs.work()->last_progress = {"Downloading", c.fraction, "kv3.zip"};
        model = launcher.model();
        EXPECT_FLOAT_EQ(model.fraction, c.shown) << c.fraction;
        EXPECT_EQ(model.percent, c.percent) << c.fraction;
        EXPECT_EQ(model.stage, "Downloading");
        EXPECT_EQ(model.message, "kv3.zip");
        EXPECT_EQ(model.title, "INSTALLING");
    }

    // Title at 13: one line of 102 characters; at 10: five lines of 122.
    launcher.jobs.work()->last_progress = {words(10, "stagexx"), 0.5, words(70, "details")};
    model = launcher.model();
    EXPECT_EQ(lines_of(model.stage, 13, 640), 1);
    EXPECT_EQ(lines_of(model.message, 10, 640), 5);
}

TEST_F(ScreenModel, NotesScreenTakesTheLayoutAndFitsTheStatusInWhatIsLeft)
{
    launcher.view.screen = S::notes;
    launcher.view.notes = {"One short paragraph."};
    UiModel model = launcher.model();
    // One short paragraph fits, so the default layout of 14, 470, 14 and 20 stays.
    EXPECT_EQ(model.notes, launcher.view.notes);
    EXPECT_EQ(model.notes_size, 14);
    EXPECT_EQ(model.notes_width, 470);
    EXPECT_EQ(model.notes_gap, 14);
    EXPECT_EQ(model.notes_line, 20);

    // Too many paragraphs for any size: the status gets at least one line.
    launcher.view.notes = std::vector<std::string>(12, words(12, "paragra"));
    launcher.view.status = words(30, "statusx");
    model = launcher.model();
    EXPECT_EQ(model.notes_size, 11);
    EXPECT_EQ(model.notes_width, 700);
    EXPECT_EQ(model.notes_gap, 7);
    EXPECT_EQ(model.notes_line, 17);
    EXPECT_EQ(lines_of(model.status, 13, 480), 1);
}

TEST_F(ScreenModel, DataScreenShowsTheWriteFolder)
{
    launcher.view.screen = S::data;
    launcher.options.write_dir = "/home/p/.local/share/Hexfall/Korvath 3";
    launcher.view.status = words(20, "datastt");
    UiModel model = launcher.model();
    // The words are fixed, the path is write_dir as given, and a twenty-word status takes two
    // lines.
    EXPECT_EQ(model.words, "Your settings, pilots, saved games and converted movies are in:");
    EXPECT_EQ(model.path, "/home/p/.local/share/Hexfall/Korvath 3");
    EXPECT_EQ(model.variant, "");
    EXPECT_EQ(lines_of(model.status, 13, 480), 2);

    Launcher::Button plate;
    plate.place = "plates";
    // Two plate buttons switch the variant to "two" and leave the status one line.
    launcher.view.buttons = {plate, plate};
    model = launcher.model();
    EXPECT_EQ(model.variant, "two");
    EXPECT_EQ(lines_of(model.status, 13, 480), 1);
}

TEST_F(ScreenModel, LauncherUpdateScreen)
{
    launcher.view.screen = S::update;
    launcher.actions.kept.chosen_update = std::make_shared<upgrades::update::Verdict>();
    launcher.actions.kept.chosen_update->release.tag = "v2.5.0";
    launcher.launcher_notes_lines = {"Faster downloads", "Fixes"};
    UiModel model = launcher.model();
    // The title and the question take the version from the chosen update's tag without its "v".
    // The launcher's notes lines show as the notes.
    EXPECT_EQ(model.title, "HEXFALL LAUNCHER 2.5.0");
    EXPECT_EQ(model.notes, launcher.launcher_notes_lines);
    EXPECT_EQ(model.words, "Update the launcher to 2.5.0? Your games, mods, pilots, saves and settings are kept.");
    EXPECT_EQ(model.status_kind, "good");

    // A status replaces the question in the words and turns the kind to "bad".
    launcher.view.status = "Could not download it";
    model = launcher.model();
    EXPECT_EQ(model.words, "Could not download it");
    EXPECT_EQ(model.status_kind, "bad");

    // Without a chosen update the title keeps only its prefix and the trailing space.
    launcher.actions.kept.chosen_update.reset();
    EXPECT_EQ(launcher.model().title, "HEXFALL LAUNCHER ");
}

TEST_F(ScreenModel, ShotWordsAndPickerNotice)
{
    launcher.view.screen = S::copies;
    // shot_words replace the words. The picker notice shows only while picker_notice is set, and
    // picker_folder chooses between folder and file.
    launcher.view.shot_words = "Words for the picture";
    launcher.view.picker_notice = true;
    UiModel model = launcher.model();
    EXPECT_EQ(model.words, "Words for the picture");
    EXPECT_EQ(model.picker, "Opening the file picker...");
    launcher.view.picker_folder = true;
    EXPECT_EQ(launcher.model().picker, "Opening the folder picker...");
    launcher.view.picker_notice = false;
    EXPECT_EQ(launcher.model().picker, "");
}

TEST_F(ScreenModel, GamePageUninstallQuestion)
{
    launcher.view.screen = S::game_page;
    launcher.view.page.game = 0;
    launcher.view.page.uninstall = true;
    launcher.games[0].picked_folder = "/g";
    kv3test::TempFolder temp;
    struct Case {
        bool knows;
        bool by_uninstaller;
        std::string unlinked;
        std::string kv1_program;
        bool other_copy;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {false, false, "", "", false, {"Removes /g/kv3", "Your pilots, saves, settings and mods stay."}},
        {true, true, "", "", false,
         {"Runs its own uninstaller: /g/kv3/uninstall", "Your pilots, saves, settings and mods stay."}},
        {true, false, "", "/bin/kv1", true,
         {"Moves /g/kv3/uninstall to the trash", "Korvath 1 Rewoven plays these game files too, so they stay.",
          "Your other copy, pilots, saves, settings and mods stay."}},
        {false, false, "/old/kv3", "/bin/kv1", false,
         {"Removes /g/kv3", "Its game files: <own>", "Your pilots, saves, settings and mods stay."}},
    };
    for (const Case& c : cases) {
        launcher.view.page.knows_removal = c.knows;
        // removal's first field is 1 for the game's own uninstaller and 2 otherwise. The
        // uninstaller line shows only once knows_removal is set; until then the page says the
        // folder is removed.
        launcher.games[0].removal = {c.by_uninstaller ? 1 : 2, "/g/kv3/uninstall", ""};
        const std::string own =
            screentest::own_main_game_files(launcher, c.unlinked.empty() ? std::filesystem::path() : temp.path());
        launcher.options.kv1_program = c.kv1_program;
        launcher.games[0].other_copy = c.other_copy;
        launcher.games[0].other_copy_folder = "/other";
        const UiModel model = launcher.model();
        EXPECT_EQ(model.variant, "ask");
        EXPECT_EQ(model.title, "UNINSTALL KORVATH 3?");
        std::vector<std::string> texts;
        for (const sdlfe::UiLine& line : model.lines) {
            texts.push_back(line.text);
            EXPECT_EQ(line.kind, texts.size() == 1 ? "" : "dim");
        }
        // The <own> marker stands for the text own_main_game_files returned, since that text
        // depends on the temp folder's path.
        std::vector<std::string> want = c.lines;
        for (std::string& line : want) {
            if (line == "Its game files: <own>") {
                line = "Its game files: " + own;
            }
        }
        // A known kv1_program keeps the game files and says why, but not once the game has files
        // of its own (the last case). other_copy names the other copy among what stays. Only the
        // first line is plain, and the rest are "dim".
        EXPECT_EQ(texts, want);
        EXPECT_TRUE(model.page_notes.empty());
    }

    // The uninstall question still shows no notes with whats_new set, and a forty-word status gets
    // three lines.
    launcher.view.page.whats_new = true;
    launcher.view.status = words(40, "pagestt");
    UiModel model = launcher.model();
    EXPECT_TRUE(model.page_notes.empty());
    EXPECT_EQ(lines_of(model.status, 13, 480), 3);

    // With no game on the page, the title and lines are empty.
    launcher.view.page.game = -1;
    model = launcher.model();
    EXPECT_EQ(model.title, "");
    EXPECT_TRUE(model.lines.empty());
}

TEST_F(ScreenModel, GamePageNotesByInstalledAndNewest)
{
    launcher.view.screen = S::game_page;
    launcher.view.page.game = 2;
    launcher.view.page.whats_new = true;
    using Lines = std::vector<sdlfe::UiLine>;
    const std::vector<upgrades::update::Note> releases = {
        {"kv1-v1.2.0", "## New\nFaster."},
        {"kv1-v1.1.0", ""},
        {"kv1-v1.0.0", "First."},
    };
    struct Case {
        std::string name;
        std::vector<upgrades::update::Note> list;
        int check;
        std::string newest;
        std::string installed;
        Lines lines;
    };
    // Without notes, check states 0 and 1 ask for a connection, while 2 and 4 say there are none
    // yet. An installed tag missing from the list gets its own line. Otherwise the page shows each
    // release above the installed one, newest first, with a blank line between. An empty body says
    // so in brackets, and "## " starts a heading line. When the newest release is the installed
    // one, it is marked (INSTALLED).
    const std::vector<Case> cases = {
        {"no list, not judged", {}, 0, "", "", {{"Notes need a connection.", "text", 0}}},
        {"no list, check failed", {}, 1, "", "", {{"Notes need a connection.", "text", 0}}},
        {"no list, judged", {}, 2, "", "", {{"No release notes yet.", "text", 0}}},
        {"no list, newest known", {}, 4, "kv1-v1.2.0", "kv1-v1.2.0", {{"No release notes yet.", "text", 0}}},
        {"installed version not listed", releases, 1, "", "kv1-v0.9.0",
         {{"No notes for version 0.9.0.", "text", 0}}},
        {"nothing installed", releases, 0, "", "",
         {{"VERSION 1.2.0", "version", 0}, {"New", "heading", 0}, {"Faster.", "text", 0}}},
        {"installed and newest", releases, 3, "kv1-v1.2.0", "kv1-v1.0.0",
         {{"VERSION 1.2.0", "version", 0},
          {"New", "heading", 0},
          {"Faster.", "text", 0},
          {"", "blank", 0},
          {"VERSION 1.1.0", "version", 0},
          {"(No notes with this release.)", "text", 0}}},
        {"newest installed", releases, 4, "kv1-v1.2.0", "kv1-v1.2.0",
         {{"VERSION 1.2.0 (INSTALLED)", "version", 0}, {"New", "heading", 0}, {"Faster.", "text", 0}}},
    };
    for (const Case& c : cases) {
        launcher.games[2].notes = c.list;
        launcher.games[2].check = screentest::checked(c.check, c.newest);
        launcher.games[2].install_kind = c.installed.empty() ? Launcher::install_none : Launcher::install_record;
        launcher.games[2].record.tag = c.installed;
        const UiModel model = launcher.model();
        EXPECT_EQ(model.variant, "notes") << c.name;
        EXPECT_EQ(model.page_notes, c.lines) << c.name;
    }
}

// The page's lines are worked out when what they come from changes: every
// frame in between hands the UI the same list.
TEST_F(ScreenModel, GamePageNotesAreMadeOncePerChange)
{
    launcher.view.screen = S::game_page;
    launcher.view.page.game = 4;
    launcher.view.page.whats_new = true;
    launcher.games[4].notes = {{"v1.1.0", "## New\n- Faster."}, {"v1.0.0", "First."}};
    launcher.games[4].check = screentest::checked(3, "v1.1.0");
    launcher.games[4].install_kind = Launcher::install_record;
    launcher.games[4].record.tag = "v1.0.0";
    // Building these lines logs them, so each frame swallows stdout.
    const auto frame = [this] {
        testing::internal::CaptureStdout();
        UiModel model = launcher.model();
        testing::internal::GetCapturedStdout();
        return model;
    };

    const UiModel first = frame();
    const UiModel second = frame();
    ASSERT_EQ(first.page_notes.size(), 3u);
    // The same address means the second frame reused the lines made by the first.
    EXPECT_EQ(&first.page_notes[0], &second.page_notes[0]) << "the same lines, not made again";

    // Each thing the lines come from makes them anew.
    const auto made_anew = [&](const char* what) {
        const UiModel later = frame();
        EXPECT_NE(&later.page_notes[0], &second.page_notes[0]) << what;
        return std::vector<sdlfe::UiLine>(later.page_notes.begin(), later.page_notes.end());
    };
    // A new body, a new installed tag, a new check or another game each make new lines. Game 5 has
    // no notes and no check, so it asks for a connection.
    launcher.games[4].notes[0].body = "Now different.";
    EXPECT_EQ(made_anew("notes"), (std::vector<sdlfe::UiLine>{{"VERSION 1.1.0", "version", 0},
                                                              {"Now different.", "text", 0}}));
    launcher.games[4].record.tag = "v1.1.0";
    EXPECT_EQ(made_anew("installed")[0].text, "VERSION 1.1.0 (INSTALLED)");
    launcher.games[4].check = screentest::checked(1, "");
    made_anew("check");
    launcher.view.page.game = 5;
    EXPECT_EQ(made_anew("game")[0].text, "Notes need a connection.");
}

// However many releases lie between two versions, the page holds at most
// as many lines as one body may.
TEST_F(ScreenModel, GamePageNotesAreBounded)
{
    launcher.view.screen = S::game_page;
    launcher.view.page.game = 4;
    launcher.view.page.whats_new = true;
    launcher.games[4].check = screentest::checked(3, "v1.500.0");
    launcher.games[4].install_kind = Launcher::install_record;
    launcher.games[4].record.tag = "v1.0.0";
    struct Case {
        int releases;
        int lines_each;
        std::size_t page;  // lines on the page
    };
    const std::size_t most = sdlfe::most_notes_lines;
    // One release of 10 lines gives its version line plus 10, which is 11. Two releases give 11 +
    // 1 blank + 11, which is 23. Anything larger stops at most_notes_lines.
    for (const Case c : {Case{1, 10, 11}, Case{2, 10, 23}, Case{10, 100, most}, Case{500, 10, most},
                         Case{3, 100000, most}}) {
        std::vector<upgrades::update::Note> notes;
        // Tags run from v1.N.0 down to v1.1.0, all above the installed v1.0.0, so every release
        // counts. The newest is set as the check's answer and must open the page.
        for (int r = c.releases; r >= 1; --r) {
            std::string body;
            for (int l = 0; l < c.lines_each; ++l) {
                body += "- change " + std::to_string(l) + "\n";
            }
            notes.push_back({"v1." + std::to_string(r) + ".0", body});
        }
        launcher.games[4].check = screentest::checked(3, notes.front().tag);
        launcher.games[4].notes = notes;
        testing::internal::CaptureStdout();
        const UiModel model = launcher.model();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(model.page_notes.size(), c.page) << c.releases << " releases of " << c.lines_each << " lines";
        EXPECT_EQ(model.page_notes[0].text, "VERSION " + upgrades::update::version_of_tag(notes.front().tag));
    }
}

TEST_F(ScreenModel, WhatsNewIsWrittenOnceWhileItStaysTheSame)
{
    launcher.view.screen = S::game_page;
    launcher.view.page.game = 3;
    launcher.view.page.whats_new = true;
    launcher.games[3].notes = {{"v7.7.1", "Only once, please."}};

    // Four unchanged frames log the notes once. A new body logs them once more, so the version
    // line appears twice and each text once.
    testing::internal::CaptureStdout();
    for (int frame = 0; frame < 4; ++frame) {
        launcher.model();
    }
    launcher.games[3].notes[0].body = "Now different.";
    launcher.model();
    launcher.model();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count_of(out, "kv3: launcher: whats new: version: VERSION 7.7.1\n"), 2) << out;
    EXPECT_EQ(count_of(out, "kv3: launcher: whats new: text: Only once, please.\n"), 1) << out;
    EXPECT_EQ(count_of(out, "kv3: launcher: whats new: text: Now different.\n"), 1) << out;
}

TEST_F(ScreenModel, CutTextIsReportedOncePerPlaceAndText)
{
    launcher.view.screen = S::find;
    launcher.actions.kept.files_game = 4;
    launcher.view.find_text = words(30, "reportd");
    launcher.view.status = words(30, "reports");
    // Five frames of the same cut texts report each place once. The same status on the work screen
    // is a new place, so it is one more report, three in all.
    testing::internal::CaptureStdout();
    for (int frame = 0; frame < 5; ++frame) {
        launcher.model();
    }
    launcher.view.screen = S::work;  // the same text elsewhere is another report
    launcher.jobs.testing_work() = sdlfe::new_work();
    launcher.jobs.work()->last_progress = {launcher.view.status, 0, ""};
    launcher.model();
    launcher.model();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count_of(out, "kv3: launcher: cut to fit (find words): " + launcher.view.find_text + "\n"), 1) << out;
    EXPECT_EQ(count_of(out, "kv3: launcher: cut to fit (find): " + launcher.view.status + "\n"), 1) << out;
    EXPECT_EQ(count_of(out, "kv3: launcher: cut to fit (work): " + launcher.view.status + "\n"), 1) << out;
    EXPECT_EQ(count_of(out, "cut to fit"), 3) << out;
}

TEST_F(ScreenModel, WithoutAMeasurerNothingIsCut)
{
    // With no measurer for the title or body, sixty words of find text pass through whole.
    launcher.title_text.ui = nullptr;
    launcher.body_text.ui = nullptr;
    launcher.view.screen = S::find;
    launcher.view.find_text = words(60, "nomeasr");
    launcher.actions.kept.files_game = 4;
    EXPECT_EQ(launcher.model().words, launcher.view.find_text);
}

TEST_F(ScreenModel, BuildingTheModelChangesNothing)
{
    launcher.view.screen = S::find;
    launcher.actions.kept.files_game = 4;
    launcher.view.find_text = words(30);
    launcher.view.status = words(30);
    sdlfe::UiPanel row;
    row.lines = {{words(10), "", 0}};
    launcher.view.rows = {row};
    // model() reads the view without changing it. The texts and row stay whole, dirty stays set,
    // and a second call gives an equal model.
    const UiModel first = launcher.model();
    EXPECT_EQ(launcher.view.find_text, words(30));
    EXPECT_EQ(launcher.view.status, words(30));
    EXPECT_EQ(launcher.view.rows[0].lines[0].text, words(10));
    EXPECT_TRUE(launcher.view.dirty);
    EXPECT_EQ(launcher.model(), first);
}

} // namespace
