// Each screen kind's own part of the screen model, and the game page's notes
// worked out from the game's releases.
#include "screens/view/screen_model_builder.h"

#include "screens/launcher.h"
#include "screens/view/text_forms.h"
#include "ui/text/text_fit.h"
#include "upgrades/notes/note_lines.h"
#include "upgrades/notes/release_notes.h"
#include "upgrades/versions.h"

#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace sdlfe {

namespace {

// Maps an UPDATE ALL row's state to its item's style kind: 3 gives "good", 5 "bad", 1 "dim" and 2
// "going"; any other value, including 0, 4, 6 or an unknown one, falls back to "gray".
const char* item_kind(int row_state)
{
    switch (row_state) {
    case 3:
        return "good";
    case 5:
        return "bad";
    case 1:
        return "dim";
    case 2:
        return "going";
    default:
        return "gray";
    }
}

// Maps the kind of a line from body_lines to the UiLine kind the notes view draws; any kind
// outside 1 to 3 is drawn as plain "text".
const char* body_line_kind(int type)
{
    switch (type) {
    case 1:
        return "heading";
    case 2:
        return "item";
    case 3:
        return "blank";
    default:
        return "text";
    }
}

// The job meter's clock in seconds: SDL_GetTicks counts milliseconds, so 2500 ticks give 2.5.
double now_seconds() { return static_cast<double>(SDL_GetTicks()) / 1000.0; }

float limited(double fraction) { return static_cast<float>(std::clamp(fraction, 0.0, 1.0)); }

// The negative test comes first, so the cast to size_t never turns -1 into a huge value that would
// pass the bound.
bool is_index(int index, std::size_t count) { return index >= 0 && static_cast<std::size_t>(index) < count; }

// The page notes go to standard output when they change, not every frame.
void report_whats_new(const UiLines& lines)
{
    // A function-local static holding the block printed last. It lives across calls and across
    // games, so a frame that rebuilds identical lines prints nothing.
    static std::string last;
    std::string block;
    for (const UiLine& line : lines) {
        block += "kv3: launcher: whats new: " + line.kind + ": " + line.text + "\n";
    }
    // The whole block is compared, so a change in any line's kind or text, or in the number of
    // lines, prints every line again.
    if (block != last) {
        // Flushed at once, so the lines show up even when stdout is a pipe and would otherwise be
        // buffered.
        std::fputs(block.c_str(), stdout);
        std::fflush(stdout);
        last = std::move(block);
    }
}

} // namespace

// Fills the main screen's UPDATE ALL box. State 1 asks which rows to update, states 2 and 3 list
// every row with its versions and state, and any other state sets only the package line.
void ScreenModelBuilder::main_content(UiModel& model) const
{
    model.package = launcher_title();
    // While asking, the box has no items, only its question.
    if (launcher.view.update_all.state == 1) {
        model.variant = "updates";
        model.title = "UPDATE ALL?";
        model.text = "Untick any you want to leave for now.";
        return;
    }
    if (launcher.view.update_all.state != 2 && launcher.view.update_all.state != 3) {
        return;
    }
    const bool finished = launcher.view.update_all.state == 3;
    model.variant = finished ? "updated" : "updating";
    model.title = finished ? "UPDATES" : "UPDATING";
    bool launcher_waits = false;
    bool one_failed = false;
    for (const Launcher::UpdateAllRow& row : launcher.view.update_all.rows) {
        // A row with no starting version shows only the target, e.g. "1.2"; otherwise both, e.g.
        // "1.1 → 1.2".
        std::string version = row.from.empty() ? row.to : row.from + " \u2192 " + row.to;
        model.items.push_back(UiItem{row.name, version, launcher.update_all_row_state(row), item_kind(row.state)});
        // A row with a game below 0 is the launcher's own row, and it counts as waiting while its
        // state is 1.
        launcher_waits = launcher_waits || (row.game < 0 && row.state == 1);
        one_failed = one_failed || row.state == 5;
    }
    // The restart text needs all three: the box is finished, the launcher row still waits, and at
    // least one row ended in state 5.
    if (finished && launcher_waits && one_failed) {
        model.text = "One didn't update, so the launcher waits for you: it restarts.";
    }
    // A running job meter supplies the bar's fraction, read at the current time.
    if (launcher.jobs.meter()) {
        model.fraction = limited(launcher.jobs.meter()->status(now_seconds()).fraction);
    }
}

// Chooses the find screen's words, then, unless a status is showing, a "use" variant with a status
// line naming the files or install already in use.
void ScreenModelBuilder::find_content(UiModel& model) const
{
    // A game kept by the actions takes the launcher's prepared find_text; otherwise fixed words
    // for the selected game are used.
    const int game = launcher.actions.kept.files_game;
    if (game >= 0) {
        model.words = launcher.view.find_text;
    } else if (launcher.selected_game == 1) {
        model.words = "Quillmoor needs your own copy of the game. Show us its disc, a disc image or download "
                      "(.iso, .cue, .zip), or a folder where it's installed. We copy what the game needs into "
                      "its own user folder; your disc and any installed copy are left untouched.";
    } else {
        model.words = "Korvath 3 needs your own copy of the game. Show us your disc, a disc image or download "
                      "(.iso, .cue, .zip), or a folder where it's installed. We copy what the game needs into "
                      "your user folder; your disc and any installed copy are left untouched.";
    }
    // A pending status keeps its place: the variant stays unset and no in-use line is added.
    if (!launcher.view.status.empty()) {
        return;
    }
    model.variant = "use";
    if (game >= 0) {
        // A kept game index past the records adds no status rather than reading out of range.
        if (!is_index(game, launcher.games.size())) {
            return;
        }
        const orvex::GameStatus& state = launcher.games[static_cast<std::size_t>(game)].status;
        // Only files in state 1 count, and not those whose note says the search found them but
        // they are not set up.
        if (state.files_state == 1 && state.note != "found by the search, not set up yet") {
            std::string line = "In use: ";
            // The data part is put first with a comma, e.g. "In use: 1.2, /games/kv3".
            if (!state.files_data.empty()) {
                line += state.files_data + ", ";
            }
            model.status = launcher.title_text.fit(line + state.files_where, 13, 480, 0);
        }
    } else if (launcher.selected_game == 1) {
        if (!launcher.installs.expansion_folder.empty()) {
            model.status = launcher.title_text.fit(launcher.expansion_line(), 13, 480, 0);
        }
    } else if (launcher.installs.kv3_install.found) {
        std::string lacks;
        // Both options set give one combined sentence, not two.
        if (launcher.play_options.kv3_no_movies && launcher.play_options.kv3_no_music) {
            lacks = ". No movies or music.";
        } else if (launcher.play_options.kv3_no_movies) {
            lacks = ". No movies.";
        } else if (launcher.play_options.kv3_no_music) {
            lacks = ". No music.";
        }
        const OriginalInstall& install = launcher.installs.kv3_install;
        model.status =
            launcher.title_text.fit("Using Korvath 3 " + install.version + " at " + install.folder + lacks, 13, 480, 0);
    }
}

// Fills the confirm screen by kind. "place" has its own branch, which returns early and keeps the
// status; every other kind clears the status and sets its variant and title.
void ScreenModelBuilder::confirm_content(UiModel& model) const
{
    model.words = launcher.view.confirm_text;
    model.variant = "ask";
    if (launcher.view.confirm_kind == Launcher::ConfirmKind::place) {
        const int game = launcher.actions.kept.place_game;
        // If game_of_run rejects the kept game, the screen stays a plain "ask" with the confirm
        // text.
        if (!game_of_run(game)) {
            return;
        }
        const auto i = static_cast<std::size_t>(game);
        model.variant = "place";
        // An index past max_games gives an empty tag, so no record is read out of range.
        const std::string tag = i < max_games ? launcher.games[i].check.release.tag : "";
        model.title = "DOWNLOAD " + in_capitals(upgrades::update::game_row(game).name) + " " +
                      upgrades::update::version_of_tag(tag) + "?";
        model.words = "The game and its game files go into this folder. Your pilots, saves, settings and mods "
                      "stay in your user folder.";
        if (i < max_games && !launcher.games[i].place_note.empty()) {
            model.words += " " + capitalise(launcher.games[i].place_note) + ".";
        }
        const std::string& picked = launcher.actions.kept.picked_place;
        // The player's picked folder wins over the game's default place; with neither, the path is
        // empty.
        const std::string folder = !picked.empty() ? picked : i < max_games ? launcher.games[i].default_place : "";
        model.path = launcher.title_text.fit(folder, 14, 440, 3);
        return;
    }
    model.status.clear();
    switch (launcher.view.confirm_kind) {
    case Launcher::ConfirmKind::found:
        model.variant = "found";
        model.title = "USE THESE GAME FILES?";
        model.path = "Into " + launcher.title_text.fit(launcher.found_folder, 14, 440, 3);
        break;
    case Launcher::ConfirmKind::needs:
        // The needs title is set only for a game that game_of_run accepts; otherwise the variant
        // stays "ask".
        if (game_of_run(launcher.actions.kept.needs_game)) {
            const upgrades::update::CatalogGame& needing =
                upgrades::update::catalog_game(launcher.actions.kept.needs_game);
            model.title = "DOWNLOAD " + in_capitals(needing.name) + "?";
            model.variant = "ask titled";
        }
        break;
    case Launcher::ConfirmKind::no_music:
        model.variant = "nomusic";
        model.title = "NO MUSIC ADDED";
        break;
    case Launcher::ConfirmKind::vulkan:
    // Both kinds share "ask long", which has the largest budgets in confirm_fits.
    case Launcher::ConfirmKind::from_someone:
        model.variant = "ask long";
        break;
    default:
        break;
    }
}

// Works out how many lines of words the confirm screen has room for, from the variant's pixel
// budget less any status lines, then cuts the words to that count.
void ScreenModelBuilder::confirm_fits(UiModel& model) const
{
    struct Budget {
        const char* variant;
        int size;
        int step;
        int with_path;
        int without_path;
    };
    // The room the words and the status line share above the screen's buttons.
    static const Budget budgets[] = {
        {"found", 14, 22, 70, 0},        {"place", 14, 22, 101, 0},        {"nomusic", 15, 24, 56, 85},
        {"ask titled", 16, 25, 94, 123}, {"ask long", 16, 25, 168, 197},
    };
    // Variants missing from the table, plain "ask" among them, use size 16, step 25 and budgets of
    // 130 with a path or 159 without.
    Budget chosen{"", 16, 25, 130, 159};
    // The loop does not stop at a match; the table's variants differ, so it matches at most one.
    for (const Budget& budget : budgets) {
        if (model.variant == budget.variant) {
            chosen = budget;
        }
    }
    const bool found = model.variant == "found";
    const bool with_path = !model.path.empty();
    // A "found" or "place" screen without a path gets fixed room of its own instead of the table's
    // budgets.
    const bool special = !with_path && (found || model.variant == "place");
    const int width = found ? 540 : 460;

    int word_lines = 0;
    // With no status either, the line counts are fixed: 4 for found, 6 for place.
    if (special && model.status.empty()) {
        word_lines = found ? 4 : 6;
    } else {
        int budget = with_path ? chosen.with_path : chosen.without_path;
        if (special) {
            budget = found ? 99 : 145;
        }
        if (!model.status.empty()) {
            // The status gets two lines when the screen is special or two word steps plus 48 still
            // fit. For example, "ask titled" without a path has 123, and 2*25+48=98 fits, so two
            // lines; with a path it has 94, so one.
            const int status_lines = special || 2 * chosen.step + 48 <= budget ? 2 : 1;
            model.status = fit_text(model.status, 13, 460, status_lines, "ask");
            const auto title_13 = [this](const std::string& piece) { return launcher.title_text.width(piece, 13); };
            // The cost is counted from the lines the cut status really wraps to at 441 in the 13
            // face: 21 pixels each, plus a 6-pixel gap.
            const auto shown = static_cast<int>(wrap_lines(model.status, 441, title_13).size());
            budget -= 21 * shown + 6;
        }
        // For example, "ask long" with a path has 168; a status wrapping to two lines costs 48,
        // leaving 120, and 120/25 gives 4 word lines.
        word_lines = budget / chosen.step;
    }
    model.words = fit_text(model.words, chosen.size, width, word_lines, "ask words");
}

// Takes the running work's last progress and title under its mutex, then lets a job meter, when
// there is one, replace the fraction, stage and detail.
void ScreenModelBuilder::work_content(UiModel& model) const
{
    double fraction = 0;
    std::string stage;
    std::string detail;
    if (launcher.jobs.work() != nullptr) {
        // The lock is held while all four fields are copied, so they come from the same progress
        // report.
        std::lock_guard<std::mutex> hold(launcher.jobs.work()->mutex);
        stage = launcher.jobs.work()->last_progress.stage;
        fraction = launcher.jobs.work()->last_progress.fraction;
        detail = launcher.jobs.work()->last_progress.detail;
        model.title = launcher.jobs.work()->title;
    }
    if (launcher.jobs.meter()) {
        const JobMeter::Status now = launcher.jobs.meter()->status(now_seconds());
        fraction = now.fraction;
        stage = now.line;
        detail = now.detail;
    }
    model.fraction = limited(fraction);
    // The percent is rounded from the fraction, e.g. 0.456 gives "46%".
    model.percent = std::to_string(std::llround(fraction * 100)) + "%";
    model.stage = stage;
    model.message = detail;
}

void ScreenModelBuilder::update_content(UiModel& model) const
{
    // With no chosen update, the version is empty and appears blank in both the title and the
    // question.
    const std::string version = launcher.actions.kept.chosen_update
                                    ? upgrades::update::strip_v(launcher.actions.kept.chosen_update->release.tag)
                                    : "";
    model.title = "HEXFALL LAUNCHER " + version;
    model.notes = launcher.launcher_notes_lines;
    // A status takes the place of the question, cut to two lines of 500; only the question is
    // styled "good".
    if (!launcher.view.status.empty()) {
        model.words = fit_text(launcher.view.status, 13, 500, 2, "update");
    } else {
        model.words = "Update the launcher to " + version + "? Your games, mods, pilots, saves and settings are kept.";
        model.status_kind = "good";
    }
}

// Copies the notes and their layout into the model. Only when the notes overflow and a status is
// showing is the status cut to the room between its top and the lowest button.
void ScreenModelBuilder::notes_content(UiModel& model) const
{
    const NotesLayout layout = launcher.notes_layout();
    model.notes = launcher.view.notes;
    model.notes_size = layout.size;
    model.notes_width = layout.width;
    model.notes_gap = layout.gap;
    model.notes_line = launcher.title_text.line_height(layout.size);
    if (layout.fits || model.status.empty()) {
        return;
    }
    // The disc button bounds the status when it is placed (disc_y of 0 or more); otherwise the OK
    // button does.
    const int bottom = layout.disc_y >= 0 ? layout.disc_y : layout.ok_y;
    const int line_height = launcher.title_text.line_height(13);
    // For example, bottom 400, status_y 340 and a line height of 20 give (400-6-340)/20 = 2 lines.
    // At least one line is kept, and a zero line height gives 1 instead of dividing by zero.
    const int lines = line_height > 0 ? std::max((bottom - 6 - layout.status_y) / line_height, 1) : 1;
    model.status = fit_text(model.status, 13, 480, lines, "notes");
}

// Builds the game page's lines, status and notes for a game that game_of_run accepts; any other
// game leaves the model as it is.
void ScreenModelBuilder::game_page_content(UiModel& model) const
{
    const int game = launcher.view.page.game;
    if (!game_of_run(game)) {
        return;
    }
    if (launcher.view.page.uninstall) {
        uninstall_lines(model, game);
    }
    // The page shows at most three lines, each fitted to 480 in the 13 face.
    if (model.lines.size() > 3) {
        model.lines.resize(3);
    }
    for (UiLine& line : model.lines) {
        line.text = launcher.title_text.fit(line.text, 13, 480, 0);
    }
    const bool with_notes = launcher.view.page.whats_new && !launcher.view.page.uninstall;
    // With the notes open, the status gets one line so the notes keep their room; otherwise it
    // gets three.
    model.status = fit_text(model.status, 13, 480, with_notes ? 1 : 3, "game page");
    if (with_notes) {
        model.variant = "notes";
        model.page_notes = page_notes(game);
    }
}

// The uninstall question's lines: what goes, and what stays.
void ScreenModelBuilder::uninstall_lines(UiModel& model, int game) const
{
    // The fallback folder is the game's games folder joined with its key, e.g. "/games" and "kv3"
    // give "/games/kv3".
    const upgrades::update::GameRow& row = upgrades::update::game_row(game);
    const std::string name = in_capitals(row.name);
    const std::string folder = (std::filesystem::path(launcher.queries.games_folder_for(game)) / row.key).string();
    const auto i = static_cast<std::size_t>(game);
    model.variant = "ask";
    model.title = "UNINSTALL " + name + "?";
    std::string first;
    // A known removal of kind 1 runs the game's uninstaller; any other kind moves the target to
    // the trash. Without a known removal, the whole folder is named.
    if (launcher.view.page.knows_removal && i < max_games) {
        const games::Removal& removal = launcher.games[i].removal;
        first = removal.kind == 1
                    ? "Runs its own uninstaller: " + launcher.title_text.fit(removal.target, 13, 320, 3)
                    : "Moves " + launcher.title_text.fit(removal.target, 13, 340, 3) + " to the trash";
    } else {
        first = "Removes " + launcher.title_text.fit(folder, 13, 400, 3);
    }
    model.lines.push_back(UiLine{first, "", 0});
    // A separate install of the game files is named as its own line. Otherwise, games 0 and 1 with
    // a kv1 program set say that their files stay.
    const std::string own_copy = launcher.queries.unlinked_install(game);
    if (!own_copy.empty()) {
        model.lines.push_back(UiLine{"Its game files: " + launcher.title_text.fit(own_copy, 13, 400, 3), "dim", 0});
    } else if (game <= 1 && !launcher.options.kv1_program.empty()) {
        model.lines.push_back(UiLine{"Korvath 1 Rewoven plays these game files too, so they stay.", "dim", 0});
    }
    const bool other = i < max_games && launcher.games[i].other_copy && !launcher.games[i].other_copy_folder.empty();
    // The two pieces join into "Your other copy, pilots, saves, settings and mods stay." or "Your
    // pilots, saves, settings and mods stay."
    model.lines.push_back(
        UiLine{std::string(other ? "Your other copy, p" : "Your p") + "ilots, saves, settings and mods stay.",
               "dim", 0});
}

// Returns the page notes from `made`, rebuilding them only when the game, check state, installed
// version, newest tag or release notes differ from those of the last build.
const UiLines& ScreenModelBuilder::page_notes(int game) const
{
    using upgrades::update::version_of_tag;
    const auto i = static_cast<std::size_t>(game);
    static const std::vector<upgrades::update::Note> no_notes;
    // A game past max_games reads as state 0 with no notes.
    const int state = i < max_games ? launcher.games[i].check.state : 0;
    const std::vector<upgrades::update::Note>& releases = i < max_games ? launcher.games[i].notes : no_notes;
    const std::string installed = launcher.games.installed_version(game);
    // There is a newest tag only in check states 3 and 4.
    const std::string newest = state == 3 || state == 4 ? launcher.games[i].check.release.tag : "";
    // The five inputs are compared in full, the notes vector included; on a match the cached lines
    // return without being rebuilt or printed.
    if (made.game == game && made.state == state && made.installed == installed && made.newest == newest &&
        made.notes == releases) {
        return made.lines;
    }

    std::vector<UiLine> lines;
    std::vector<upgrades::update::Note> chosen = upgrades::update::notes_between(releases, installed, newest);
    // With nothing installed and nothing between, the first release in the list is shown.
    if (chosen.empty() && installed.empty() && !releases.empty()) {
        chosen.push_back(releases.front());
    }
    if (chosen.empty()) {
        if (releases.empty()) {
            // Without releases, states 2 to 4 mean the check got an answer; any other state is
            // shown as needing a connection.
            const bool judged = state >= 2 && state <= 4;
            lines.push_back(UiLine{judged ? "No release notes yet." : "Notes need a connection.", "text", 0});
        } else {
            lines.push_back(UiLine{"No notes for version " + version_of_tag(installed) + ".", "text", 0});
        }
    }
    for (const upgrades::update::Note& note : chosen) {
        // The cap is checked before each note, so a note whose body runs long can pass it; that
        // overshoot is cut after the loop.
        if (lines.size() >= most_notes_lines) {
            break;
        }
        // A blank line separates notes but never comes before the first one.
        if (!lines.empty()) {
            lines.push_back(UiLine{"", "blank", 0});
        }
        std::string heading = "VERSION " + version_of_tag(note.tag);
        if (note.tag == installed) {
            heading += " (INSTALLED)";
        }
        lines.push_back(UiLine{heading, "version", 0});
        const std::vector<upgrades::update::BodyLine> body = upgrades::update::body_lines(note.body);
        if (body.empty()) {
            lines.push_back(UiLine{"(No notes with this release.)", "text", 0});
        }
        for (const upgrades::update::BodyLine& line : body) {
            lines.push_back(UiLine{line.text, body_line_kind(line.kind), 0});
        }
    }
    if (lines.size() > most_notes_lines) {
        lines.resize(most_notes_lines);
    }
    // The inputs are stored beside the lines, so the next frame's comparison can match, and the
    // lines are printed only after a rebuild.
    made = PageNotes{game, state, installed, newest, releases, UiLines(std::move(lines))};
    report_whats_new(made.lines);
    return made.lines;
}

} // namespace sdlfe
