// The screen model: what every screen shows, built afresh each frame from the
// launcher's state, with long texts fitted to their places.
#include "screens/launcher.h"

#include "ui/text/text_fit.h"
#include "upgrades/notes/note_lines.h"
#include "upgrades/notes/release_notes.h"
#include "upgrades/versions.h"

#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

namespace sdlfe {

namespace {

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

double now_seconds() { return static_cast<double>(SDL_GetTicks()) / 1000.0; }

float limited(double fraction) { return static_cast<float>(std::clamp(fraction, 0.0, 1.0)); }

bool is_index(int index, std::size_t count) { return index >= 0 && static_cast<std::size_t>(index) < count; }

// Written once per process for each place and text, however many frames cut
// it again.
void report_cut(const char* place, const std::string& text)
{
    static std::set<std::string> reported;
    if (reported.insert(std::string(place) + "\n" + text).second) {
        std::printf("kv3: launcher: cut to fit (%s): %s\n", place, text.c_str());
        std::fflush(stdout);
    }
}

// The page notes go to standard output when they change, not every frame.
void report_whats_new(const UiLines& lines)
{
    static std::string last;
    std::string block;
    for (const UiLine& line : lines) {
        block += "kv3: launcher: whats new: " + line.kind + ": " + line.text + "\n";
    }
    if (block != last) {
        std::fputs(block.c_str(), stdout);
        std::fflush(stdout);
        last = std::move(block);
    }
}

} // namespace

std::string Launcher::fit_text(const std::string& text, int size, int width, int lines, const char* place) const
{
    bool cut = false;
    std::string fitted = fit_lines(
        text, lines > 0 ? lines : 1, width * 24 / 25,
        [this, size](const std::string& piece) { return title_text.width(piece, size); }, &cut);
    if (cut) {
        report_cut(place, text);
    }
    return fitted;
}

NotesLayout Launcher::notes_layout() const
{
    const bool disc_button =
        selected_game == 1 ? (expansion_no_music || expansion_low_sounds) : (kv3_no_music || kv3_no_movies);
    return lay_out_notes(title_text, notes, status, disc_button);
}

UiModel Launcher::model() const
{
    UiModel model;
    model.screen = screen_kind_name(screen);

    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const Button& button = buttons[i];
        model.button_groups[button.place].push_back(UiButton{static_cast<int>(i), button.label, button.sub,
                                                             button.style, button.enabled, button.sub_keep,
                                                             button.state});
    }

    const auto body_12 = [this](const std::string& piece) { return body_text.width(piece, 12); };
    model.rows = rows;
    for (UiPanel& row : model.rows) {
        for (UiLine& line : row.lines) {
            line.text = cut_to_width(line.text, static_cast<unsigned>(std::max(line.keep, 0)), 386, body_12);
        }
    }
    model.panels = panels;
    model.empty = panels.empty() ? empty_text : "";
    model.status = status;
    model.status_kind = status_good ? "good" : "bad";

    if (screen == ScreenKind::main) {
        if (jobs.job_card() && jobs.work() != nullptr && is_index(jobs.job_card_panel(), model.panels.size()) &&
            !model.panels[static_cast<std::size_t>(jobs.job_card_panel())].lines.empty()) {
            model.panels[static_cast<std::size_t>(jobs.job_card_panel())].lines[0].text =
                cut_to_width(jobs.work_progress_text(), 0, 392, body_12);
        }
        const int pointed = focus >= 0 ? focus : hover;
        if (is_index(pointed, buttons.size()) && !buttons[static_cast<std::size_t>(pointed)].note.empty()) {
            model.status = buttons[static_cast<std::size_t>(pointed)].note;
            model.status_kind = "bad";
        }
    }

    model.heading = "HEXFALL";
    model.head = screen == ScreenKind::main ? "main" : "launcher";
    const int game = screen_game();
    if (game_of_run(game)) {
        const upgrades::update::CatalogGame& entry = upgrades::update::catalog_game(upgrades::update::to_game(game));
        if (options.single_game || options.single_expansion) {
            model.head = "game";
            model.heading = entry.heading;
            model.badge = (entry.heading_badge.empty() ? entry.badge : entry.heading_badge) + "?64";
            model.heading_kind = title_text.width(model.heading, 36) > 520 ? "own long" : "own";
        } else {
            model.game = entry.heading;
            model.heading_kind = "with";
        }
    }

    switch (screen) {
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
        model.path = title_text.fit(selected_write_folder(), 14, 480, 0);
        break;
    case ScreenKind::update: {
        const std::string version = chosen_update ? upgrades::update::strip_v(chosen_update->release.tag) : "";
        model.title = "HEXFALL LAUNCHER " + version;
        model.notes = launcher_notes_lines;
        if (!status.empty()) {
            model.words = fit_text(status, 13, 500, 2, "update");
        } else {
            model.words =
                "Update the launcher to " + version + "? Your games, mods, pilots, saves and settings are kept.";
            model.status_kind = "good";
        }
        break;
    }
    case ScreenKind::copies:
        model.title = selected_game == 1 ? "QUILLMOOR ON THIS COMPUTER" : "KORVATH 3 ON THIS COMPUTER";
        model.words = "Pick the copy to use: it is copied into the game's folder, with its music and movies.";
        break;
    case ScreenKind::game_page:
        game_page_content(model);
        break;
    }

    if (!shot_words.empty()) {
        model.words = shot_words;
    }

    switch (screen) {
    case ScreenKind::main:
        model.status = fit_text(model.status, 12, 690 - title_text.width(model.heading, 30), 3, "top");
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

    if (picker_notice) {
        model.picker = picker_folder ? "Opening the folder picker..." : "Opening the file picker...";
    }
    return model;
}

void Launcher::main_content(UiModel& model) const
{
    model.package = launcher_title();
    if (update_all_state == 1) {
        model.variant = "updates";
        model.title = "UPDATE ALL?";
        model.text = "Untick any you want to leave for now.";
        return;
    }
    if (update_all_state != 2 && update_all_state != 3) {
        return;
    }
    const bool finished = update_all_state == 3;
    model.variant = finished ? "updated" : "updating";
    model.title = finished ? "UPDATES" : "UPDATING";
    bool launcher_waits = false;
    bool one_failed = false;
    for (const UpdateAllRow& row : update_all_rows) {
        std::string version = row.from.empty() ? row.to : row.from + " \u2192 " + row.to;
        model.items.push_back(UiItem{row.name, version, update_all_row_state(row), item_kind(row.state)});
        launcher_waits = launcher_waits || (row.game < 0 && row.state == 1);
        one_failed = one_failed || row.state == 5;
    }
    if (finished && launcher_waits && one_failed) {
        model.text = "One didn't update, so the launcher waits for you: it restarts.";
    }
    if (jobs.meter()) {
        model.fraction = limited(jobs.meter()->status(now_seconds()).fraction);
    }
}

void Launcher::find_content(UiModel& model) const
{
    const int game = files_game;
    if (game >= 0) {
        model.words = find_text;
    } else if (selected_game == 1) {
        model.words = "Quillmoor needs your own copy of the game. Show us its disc, a disc image or download "
                      "(.iso, .cue, .zip), or a folder where it's installed. We copy what the game needs into "
                      "its own user folder; your disc and any installed copy are left untouched.";
    } else {
        model.words = "Korvath 3 needs your own copy of the game. Show us your disc, a disc image or download "
                      "(.iso, .cue, .zip), or a folder where it's installed. We copy what the game needs into "
                      "your user folder; your disc and any installed copy are left untouched.";
    }
    if (!status.empty()) {
        return;
    }
    model.variant = "use";
    if (game >= 0) {
        if (!is_index(game, games.size())) {
            return;
        }
        const orvex::GameStatus& state = games[static_cast<std::size_t>(game)].status;
        if (state.files_state == 1 && state.note != "found by the search, not set up yet") {
            std::string line = "In use: ";
            if (!state.files_data.empty()) {
                line += state.files_data + ", ";
            }
            model.status = title_text.fit(line + state.files_where, 13, 480, 0);
        }
    } else if (selected_game == 1) {
        if (!expansion_folder.empty()) {
            model.status = title_text.fit(expansion_line(), 13, 480, 0);
        }
    } else if (kv3_install.found) {
        std::string lacks;
        if (kv3_no_movies && kv3_no_music) {
            lacks = ". No movies or music.";
        } else if (kv3_no_movies) {
            lacks = ". No movies.";
        } else if (kv3_no_music) {
            lacks = ". No music.";
        }
        model.status = title_text.fit(
            "Using Korvath 3 " + kv3_install.version + " at " + kv3_install.folder + lacks, 13, 480, 0);
    }
}

void Launcher::confirm_content(UiModel& model) const
{
    model.words = confirm_text;
    model.variant = "ask";
    if (confirm_kind == ConfirmKind::place) {
        const int game = place_game;
        if (!game_of_run(game)) {
            return;
        }
        const auto i = static_cast<std::size_t>(game);
        model.variant = "place";
        const std::string tag = i < max_games ? games[i].check.release.tag : "";
        model.title = "DOWNLOAD " + Launcher::in_capitals(upgrades::update::game_row(game).name) + " " +
                      upgrades::update::version_of_tag(tag) + "?";
        model.words = "The game and its game files go into this folder. Your pilots, saves, settings and mods "
                      "stay in your user folder.";
        if (i < max_games && !games[i].place_note.empty()) {
            model.words += " " + capitalise(games[i].place_note) + ".";
        }
        const std::string folder = !picked_place.empty() ? picked_place : i < max_games ? games[i].default_place : "";
        model.path = title_text.fit(folder, 14, 440, 3);
        return;
    }
    model.status.clear();
    switch (confirm_kind) {
    case ConfirmKind::found:
        model.variant = "found";
        model.title = "USE THESE GAME FILES?";
        model.path = "Into " + title_text.fit(found_folder, 14, 440, 3);
        break;
    case ConfirmKind::needs:
        if (game_of_run(needs_game)) {
            model.title = "DOWNLOAD " + Launcher::in_capitals(upgrades::update::catalog_game(needs_game).name) + "?";
            model.variant = "ask titled";
        }
        break;
    case ConfirmKind::no_music:
        model.variant = "nomusic";
        model.title = "NO MUSIC ADDED";
        break;
    case ConfirmKind::vulkan:
    case ConfirmKind::from_someone:
        model.variant = "ask long";
        break;
    default:
        break;
    }
}

void Launcher::confirm_fits(UiModel& model) const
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
    Budget chosen{"", 16, 25, 130, 159};
    for (const Budget& budget : budgets) {
        if (model.variant == budget.variant) {
            chosen = budget;
        }
    }
    const bool found = model.variant == "found";
    const bool with_path = !model.path.empty();
    const bool special = !with_path && (found || model.variant == "place");
    const int width = found ? 540 : 460;

    int word_lines = 0;
    if (special && model.status.empty()) {
        word_lines = found ? 4 : 6;
    } else {
        int budget = with_path ? chosen.with_path : chosen.without_path;
        if (special) {
            budget = found ? 99 : 145;
        }
        if (!model.status.empty()) {
            const int status_lines = special || 2 * chosen.step + 48 <= budget ? 2 : 1;
            model.status = fit_text(model.status, 13, 460, status_lines, "ask");
            const auto title_13 = [this](const std::string& piece) { return title_text.width(piece, 13); };
            const auto shown = static_cast<int>(wrap_lines(model.status, 441, title_13).size());
            budget -= 21 * shown + 6;
        }
        word_lines = budget / chosen.step;
    }
    model.words = fit_text(model.words, chosen.size, width, word_lines, "ask words");
}

void Launcher::work_content(UiModel& model) const
{
    double fraction = 0;
    std::string stage;
    std::string detail;
    if (jobs.work() != nullptr) {
        std::lock_guard<std::mutex> hold(jobs.work()->mutex);
        stage = jobs.work()->last_progress.stage;
        fraction = jobs.work()->last_progress.fraction;
        detail = jobs.work()->last_progress.detail;
        model.title = jobs.work()->title;
    }
    if (jobs.meter()) {
        const JobMeter::Status now = jobs.meter()->status(now_seconds());
        fraction = now.fraction;
        stage = now.line;
        detail = now.detail;
    }
    model.fraction = limited(fraction);
    model.percent = std::to_string(std::llround(fraction * 100)) + "%";
    model.stage = stage;
    model.message = detail;
}

void Launcher::notes_content(UiModel& model) const
{
    const NotesLayout layout = notes_layout();
    model.notes = notes;
    model.notes_size = layout.size;
    model.notes_width = layout.width;
    model.notes_gap = layout.gap;
    model.notes_line = title_text.line_height(layout.size);
    if (layout.fits || model.status.empty()) {
        return;
    }
    const int bottom = layout.disc_y >= 0 ? layout.disc_y : layout.ok_y;
    const int line_height = title_text.line_height(13);
    const int lines = line_height > 0 ? std::max((bottom - 6 - layout.status_y) / line_height, 1) : 1;
    model.status = fit_text(model.status, 13, 480, lines, "notes");
}

void Launcher::game_page_content(UiModel& model) const
{
    const int game = page_game;
    if (!game_of_run(game)) {
        return;
    }
    const upgrades::update::GameRow& row = upgrades::update::game_row(game);
    const std::string name = Launcher::in_capitals(row.name);
    const std::string folder = (std::filesystem::path(games_folder_for(game)) / row.key).string();
    const auto i = static_cast<std::size_t>(game);

    if (page_uninstall) {
        model.variant = "ask";
        model.title = "UNINSTALL " + name + "?";
        std::string first;
        if (page_knows_removal && i < max_games) {
            const games::Removal& removal = games[i].removal;
            first = removal.kind == 1
                        ? "Runs its own uninstaller: " + title_text.fit(removal.target, 13, 320, 3)
                        : "Moves " + title_text.fit(removal.target, 13, 340, 3) + " to the trash";
        } else {
            first = "Removes " + title_text.fit(folder, 13, 400, 3);
        }
        model.lines.push_back(UiLine{first, "", 0});
        const std::string own_copy = unlinked_install(game);
        if (!own_copy.empty()) {
            model.lines.push_back(UiLine{"Its game files: " + title_text.fit(own_copy, 13, 400, 3), "dim", 0});
        } else if (game <= 1 && !options.kv1_program.empty()) {
            model.lines.push_back(UiLine{"Korvath 1 Rewoven plays these game files too, so they stay.", "dim", 0});
        }
        const bool other = i < max_games && games[i].other_copy && !games[i].other_copy_folder.empty();
        model.lines.push_back(
            UiLine{std::string(other ? "Your other copy, p" : "Your p") + "ilots, saves, settings and mods stay.",
                   "dim", 0});
    }
    if (model.lines.size() > 3) {
        model.lines.resize(3);
    }
    for (UiLine& line : model.lines) {
        line.text = title_text.fit(line.text, 13, 480, 0);
    }
    const bool with_notes = page_whats_new && !page_uninstall;
    model.status = fit_text(model.status, 13, 480, with_notes ? 1 : 3, "game page");
    if (with_notes) {
        model.variant = "notes";
        model.page_notes = page_notes(game);
    }
}

const UiLines& Launcher::page_notes(int game) const
{
    using upgrades::update::version_of_tag;
    const auto i = static_cast<std::size_t>(game);
    static const std::vector<upgrades::update::Note> no_notes;
    const int state = i < max_games ? games[i].check.state : 0;
    const std::vector<upgrades::update::Note>& releases = i < max_games ? games[i].notes : no_notes;
    const std::string installed = games.installed_version(game);
    const std::string newest = state == 3 || state == 4 ? games[i].check.release.tag : "";
    PageNotes& made = page_notes_made;
    if (made.game == game && made.state == state && made.installed == installed && made.newest == newest &&
        made.notes == releases) {
        return made.lines;
    }

    std::vector<UiLine> lines;
    std::vector<upgrades::update::Note> chosen = upgrades::update::notes_between(releases, installed, newest);
    if (chosen.empty() && installed.empty() && !releases.empty()) {
        chosen.push_back(releases.front());
    }
    if (chosen.empty()) {
        if (releases.empty()) {
            const bool judged = state >= 2 && state <= 4;
            lines.push_back(UiLine{judged ? "No release notes yet." : "Notes need a connection.", "text", 0});
        } else {
            lines.push_back(UiLine{"No notes for version " + version_of_tag(installed) + ".", "text", 0});
        }
    }
    for (const upgrades::update::Note& note : chosen) {
        if (lines.size() >= most_notes_lines) {
            break;
        }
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
    made = PageNotes{game, state, installed, newest, releases, UiLines(std::move(lines))};
    report_whats_new(made.lines);
    return made.lines;
}

} // namespace sdlfe
