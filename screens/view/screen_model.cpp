// The screen model: what every screen shows, built afresh each frame from the
// launcher's state, with long texts fitted to their places.
#include "screens/view/screen_model_builder.h"

#include "screens/launcher.h"
#include "ui/text/text_fit.h"
#include "upgrades/run_games.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace sdlfe {

namespace {

// True only for a valid position in a list of count items. Negative values such as -1 are false.
bool names_index(int index, std::size_t count) { return index >= 0 && static_cast<std::size_t>(index) < count; }

// Written once per process for each place and text, however many frames cut
// it again.
void report_cut(const char* place, const std::string& text)
{
    // The key joins place and text with a newline, so one text cut in two places is reported once
    // for each place.
    static std::set<std::string> reported;
    if (reported.insert(std::string(place) + "\n" + text).second) {
        std::printf("kv3: launcher: cut to fit (%s): %s\n", place, text.c_str());
        std::fflush(stdout);
    }
}

} // namespace

ScreenModelBuilder::ScreenModelBuilder(const Launcher& launcher, PageNotes& made) : launcher(launcher), made(made) {}

std::string ScreenModelBuilder::fit_text(const std::string& text, int size, int width, int lines,
                                         const char* place) const
{
    // Fits the text into at most `lines` lines, and at least one, within 24/25 of the width,
    // measured with the title font at `size`. A width of 480 gives 460 after integer division.
    bool cut = false;
    std::string fitted = fit_lines(
        text, lines > 0 ? lines : 1, width * 24 / 25,
        [this, size](const std::string& piece) { return launcher.title_text.width(piece, size); }, &cut);
    if (cut) {
        report_cut(place, text);
    }
    return fitted;
}

NotesLayout Launcher::notes_layout() const
{
    // The disc button depends only on the selected game's play options. Whether an install was
    // found is not checked here.
    const bool disc_button = selected_game == 1 ? (play_options.expansion_no_music || play_options.expansion_low_sounds)
                                                : (play_options.kv3_no_music || play_options.kv3_no_movies);
    return lay_out_notes(title_text, view.notes, view.status, disc_button);
}

// Each call makes a new builder and builds the model afresh from the launcher's current state.
UiModel Launcher::model() const { return ScreenModelBuilder(*this, page_notes_made).build(); }

UiModel ScreenModelBuilder::build() const
{
    // Buttons and panels come first, so the main-screen status can then replace the status and the
    // job card's line. shot_words is applied after the content so it wins over the content's
    // words. Fitting runs last, so overrides are fitted too.
    UiModel model;
    model.screen = screen_kind_name(launcher.view.screen);
    add_buttons_and_panels(model);
    if (launcher.view.screen == Launcher::ScreenKind::main) {
        add_main_screen_status(model);
    }
    add_heading(model);
    add_content(model);
    if (!launcher.view.shot_words.empty()) {
        model.words = launcher.view.shot_words;
    }
    fit_texts(model);
    if (launcher.view.picker_notice) {
        model.picker = launcher.view.picker_folder ? "Opening the folder picker..." : "Opening the file picker...";
    }
    return model;
}

void ScreenModelBuilder::add_buttons_and_panels(UiModel& model) const
{
    const std::vector<Launcher::Button>& buttons = launcher.view.buttons;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const Launcher::Button& button = buttons[i];
        // Each button keeps its index in view.buttons, whichever place group it lands in.
        model.button_groups[button.place].push_back(UiButton{static_cast<int>(i), button.label, button.sub,
                                                             button.style, button.enabled, button.sub_keep,
                                                             button.state});
    }

    const auto body_12 = [this](const std::string& piece) { return launcher.body_text.width(piece, 12); };
    model.rows = launcher.view.rows;
    for (UiPanel& row : model.rows) {
        for (UiLine& line : row.lines) {
            // Each row line is cut to a width of 386 in the body font at size 12. A negative keep
            // is clamped to 0 before it is passed on.
            line.text = cut_to_width(line.text, static_cast<unsigned>(std::max(line.keep, 0)), 386, body_12);
        }
    }
    model.panels = launcher.view.panels;
    // The empty text shows only when there are no panels at all.
    model.empty = launcher.view.panels.empty() ? launcher.view.empty_text : "";
    model.status = launcher.view.status;
    model.status_kind = launcher.view.status_good ? "good" : "bad";
}

// The job's progress on its game's card, and the note of the button the
// player points at in place of the status line.
void ScreenModelBuilder::add_main_screen_status(UiModel& model) const
{
    const auto body_12 = [this](const std::string& piece) { return launcher.body_text.width(piece, 12); };
    // The progress replaces the first line of the job card's panel only under four conditions: a
    // job card is shown, work exists, the panel index is valid and the panel has a line.
    const int card = launcher.jobs.job_card_panel();
    if (launcher.jobs.job_card() && launcher.jobs.work() != nullptr && names_index(card, model.panels.size()) &&
        !model.panels[static_cast<std::size_t>(card)].lines.empty()) {
        model.panels[static_cast<std::size_t>(card)].lines[0].text =
            cut_to_width(launcher.jobs.work_progress_text(), 0, 392, body_12);
    }
    const std::vector<Launcher::Button>& buttons = launcher.view.buttons;
    // A focused button is preferred to a hovered one. Its note, when not empty, replaces the
    // status line as a failed status.
    const int pointed = launcher.view.focus >= 0 ? launcher.view.focus : launcher.view.hover;
    if (names_index(pointed, buttons.size()) && !buttons[static_cast<std::size_t>(pointed)].note.empty()) {
        model.status = buttons[static_cast<std::size_t>(pointed)].note;
        model.status_kind = "bad";
    }
}

void ScreenModelBuilder::add_heading(UiModel& model) const
{
    // These defaults stay when the screen has no game of the run.
    model.heading = "HEXFALL";
    model.head = launcher.view.screen == Launcher::ScreenKind::main ? "main" : "launcher";
    const int game = launcher.queries.screen_game();
    if (!game_of_run(game)) {
        return;
    }
    const upgrades::update::CatalogGame& entry = upgrades::update::catalog_game(upgrades::update::to_game(game));
    // A single-game or single-expansion run uses the game's own heading. heading_badge is
    // preferred to badge. The kind becomes "own long" when the heading is wider than 520 at size
    // 36.
    if (launcher.options.single_game || launcher.options.single_expansion) {
        model.head = "game";
        model.heading = entry.heading;
        model.badge = (entry.heading_badge.empty() ? entry.badge : entry.heading_badge) + "?64";
        model.heading_kind = launcher.title_text.width(model.heading, 36) > 520 ? "own long" : "own";
    } else {
        // Otherwise the general heading stays, and the game's heading is set beside it.
        model.game = entry.heading;
        model.heading_kind = "with";
    }
}

void ScreenModelBuilder::add_content(UiModel& model) const
{
    using ScreenKind = Launcher::ScreenKind;
    switch (launcher.view.screen) {
    case ScreenKind::main:
        main_content(model);
        break;
    case ScreenKind::find:
        find_content(model);
        break;
    case ScreenKind::confirm:
        confirm_content(model);
        break;
    case ScreenKind::work:
        work_content(model);
        break;
    case ScreenKind::notes:
        notes_content(model);
        break;
    case ScreenKind::data:
        model.words = "Your settings, pilots, saved games and converted movies are in:";
        model.path = launcher.title_text.fit(launcher.queries.selected_write_folder(), 14, 480, 0);
        break;
    case ScreenKind::update:
        update_content(model);
        break;
    case ScreenKind::copies:
        model.title = launcher.selected_game == 1 ? "QUILLMOOR ON THIS COMPUTER" : "KORVATH 3 ON THIS COMPUTER";
        model.words = "Pick the copy to use: it is copied into the game's folder, with its music and movies.";
        break;
    case ScreenKind::game_page:
        game_page_content(model);
        break;
    }
}

// The texts that every kind's own content left long, cut to its room.
void ScreenModelBuilder::fit_texts(UiModel& model) const
{
    using ScreenKind = Launcher::ScreenKind;
    switch (launcher.view.screen) {
    case ScreenKind::main:
        // The room is 690 minus the heading's width at size 30. A heading 200 wide leaves 490,
        // which fit_text narrows to 470.
        model.status =
            fit_text(model.status, 12, 690 - launcher.title_text.width(model.heading, 30), 3, "top");
        break;
    case ScreenKind::find:
        model.words = fit_text(model.words, 13, 480, 3, "find words");
        model.status = fit_text(model.status, 13, 480, 2, "find");
        break;
    case ScreenKind::confirm:
        confirm_fits(model);
        break;
    case ScreenKind::work:
        model.stage = fit_text(model.stage, 13, 640, 1, "work");
        model.message = fit_text(model.message, 10, 640, 5, "work part");
        break;
    case ScreenKind::data: {
        // A second plates button, MOVE IT BACK, selects the "two" variant and limits the status to
        // one line instead of two.
        const auto plates = model.button_groups.find("plates");
        const bool two = plates != model.button_groups.end() && plates->second.size() > 1;
        if (two) {
            model.variant = "two";
        }
        model.status = fit_text(model.status, 13, 480, two ? 1 : 2, "data");
        break;
    }
    default:
        break;
    }
}

} // namespace sdlfe
