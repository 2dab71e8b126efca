// A game's own page: its files and installed copies as panels with the
// buttons that act on them, the SETTINGS and WHAT'S NEW tabs, and the
// uninstall question that takes the page's place.
#include "screens/view/screen_builder.h"

#include "screens/launcher.h"

#include "games/removal/how_to_remove.h"
#include "screens/view/text_forms.h"
#include "startup/version.h"
#include "upgrades/run_games.h"
#include "upgrades/versions.h"

#include <filesystem>

namespace sdlfe {

namespace {

// First line of the GAME FILES panel whenever the game's files have no known folder yet; the
// second line then says how they can be found.
const char* const not_found_yet = "Not found yet";
// Second line when the program reports `status.setup > 0`, or, for games past 2, when
// `item_available` holds for the game.
const char* const pick_here = "PLAY finds them, or pick them here";

// A name and its version, when the version is known.
std::string with_version(const std::string& name, const std::string& version)
{
    // Either an empty version or "unknown" gives the bare name; otherwise a space joins them, so
    // "Quillmoor" with "1.2" gives "Quillmoor 1.2".
    return version.empty() || version == "unknown" ? name : name + " " + version;
}

// A program inside a macOS app bundle is shown as the bundle.
std::string shown_program(const std::string& program)
{
    // `at + 4` keeps the ".app" itself, so "/Apps/Kv.app/Contents/MacOS/kv" becomes
    // "/Apps/Kv.app"; a path without that marker is returned unchanged.
    const std::size_t at = program.find(".app/Contents/MacOS/");
    return at == std::string::npos ? program : program.substr(0, at + 4);
}

} // namespace

// Returns the GAME FILES panel's two lines; an empty FilesLines means the panel is not shown.
// Games 0, 1 and 2 each have their own found-folder source, and later games go by their program's
// status answer.
FilesLines ScreenBuilder::game_files_lines(int game) const
{
    if (game < 0 || static_cast<std::size_t>(game) >= max_games) {
        return {};
    }
    const auto i = static_cast<std::size_t>(game);
    const bool has_program = !launcher.games[i].program.empty();
    // What the main game's and the expansion's programs say about their files.
    const auto program_words = [&]() -> std::string {
        if (launcher.queries.status_read(game)) {
            return launcher.games[i].status.setup > 0 ? pick_here : "Update it to set up its game files";
        }
        return launcher.checks.later_ask_pending(game) ? "Checking its program..."
                                              : "Its program did not answer: PLAY asks again";
    };

    // A found install shows its version plus whatever it lacks (music, movies), with its folder as
    // the second line. Without a found install the panel shows only when the game has a program to
    // ask.
    if (game == 0) {
        if (launcher.installs.kv3_install.found) {
            return {true,
                    lacks_text(with_version("Korvath 3", launcher.installs.kv3_install.version),
                               launcher.play_options.kv3_no_music, launcher.play_options.kv3_no_movies, "movies"),
                    launcher.installs.kv3_install.folder};
        }
        return has_program ? FilesLines{true, not_found_yet, program_words()} : FilesLines{};
    }
    if (game == 1) {
        if (!launcher.installs.expansion_folder.empty()) {
            return {true,
                    lacks_text(with_version("Quillmoor", launcher.installs.expansion_version),
                               launcher.play_options.expansion_no_music, launcher.play_options.expansion_low_sounds,
                               "sounds"),
                    launcher.installs.expansion_folder};
        }
        return has_program ? FilesLines{true, not_found_yet, program_words()} : FilesLines{};
    }
    if (game == 2) {
        // Game 2 has no files panel at all until its program is known.
        if (!launcher.installs.kv1_program_known) {
            return {};
        }
        if (!launcher.installs.kv1_game_folder.empty()) {
            return {true, "Korvath (1989)", launcher.installs.kv1_game_folder};
        }
        if (!launcher.queries.status_read(game)) {
            return {true, not_found_yet,
                    launcher.checks.later_ask_pending(game) ? "Checking Korvath 1 Rewoven..."
                                            : "Korvath 1 Rewoven did not answer: PLAY asks again"};
        }
        // A `setup` of 0 or less means the program must be updated before it can set up the 1989
        // files.
        return {true, not_found_yet,
                launcher.games[i].status.setup <= 0 ? "Update Korvath 1 Rewoven to set up your Korvath (1989)"
                                       : "Your Korvath (1989): PLAY finds it, or pick it here"};
    }
    if (!has_program) {
        return {};
    }
    const orvex::GameStatus& answer = launcher.games[i].status;
    // Only a read answer with `files_state` 1 that is not `found_not_set_up` counts as found. Its
    // own text names the copy, with a stock name when that text is empty.
    if (launcher.queries.status_read(game) && answer.files_state == 1 && answer.note != orvex::found_not_set_up) {
        return {true, answer.files_data.empty() ? "Your copy of the game" : answer.files_data, answer.files_where};
    }
    return {true, not_found_yet, launcher.queries.item_available(game) ? pick_here : "PLAY finds them"};
}

// Panel for the copy the launcher installed itself. Its folder is the game's games folder joined
// with the catalog row's key, for example games folder "/g" and key "kv3" give "/g/kv3".
void ScreenBuilder::add_own_panel(const std::string& title)
{
    const auto i = static_cast<std::size_t>(launcher.view.page.game);
    const std::string key = upgrades::update::game_row(upgrades::update::to_game(launcher.view.page.game)).key;
    launcher.view.add_page_panel(
        title, capitalise(version_line(launcher.games[i].record.tag) + "installed by the launcher"),
        (std::filesystem::path(launcher.queries.games_folder_for(launcher.view.page.game)) / key).string());
    add_row_button(Launcher::id_open_uninstall, "UNINSTALL", "");
}

void ScreenBuilder::add_linked_panel(const std::string& title, const std::string& state)
{
    const auto i = static_cast<std::size_t>(launcher.view.page.game);
    // The linked version heads the state text. The removal words computed in `build_game_page`
    // follow after a middle dot.
    std::string first = capitalise(version_line(launcher.games[i].linked_version) + state);
    if (!launcher.games[i].removal.words.empty()) {
        first += " \u00b7 " + launcher.games[i].removal.words;
    }
    launcher.view.add_page_panel(title, first, shown_program(launcher.games[i].linked_program));
    add_row_button(Launcher::id_unlink, "UNLINK", "");
    // UNINSTALL is offered only when `how_to_remove` found a way (`kind` not 0). The refresh at
    // the start of `build_game_page` keeps this in step with the current linked program.
    if (launcher.games[i].removal.kind != 0) {
        add_row_button(Launcher::id_open_uninstall_linked, "UNINSTALL", "UNINSTALL LINKED");
    }
}

void ScreenBuilder::build_game_page()
{
    ScreenState& view = launcher.view;
    const int game = view.page.game;
    // The catalog bound matters too, because `add_own_panel` looks up `game_row` for this index.
    if (game < 0 || static_cast<std::size_t>(game) >= max_games ||
        static_cast<std::size_t>(game) >= upgrades::update::game_count()) {
        return;
    }
    GameRecord& record = launcher.games[static_cast<std::size_t>(game)];
    // The removal plan is recomputed on every build, before any linked panel reads it. An empty
    // linked program resets it to the empty plan.
    record.removal =
        record.linked_program.empty() ? games::Removal{} : games::how_to_remove(record.linked_program, game);
    // The page's panels start empty on each build, so rebuilding does not stack them.
    view.game_panels.clear();

    // The uninstall question replaces the whole page. "Your game files stay" shows when an
    // unlinked install exists or for games from 2 on. The button that also removes the files
    // appears only with an unlinked install.
    if (view.page.uninstall) {
        const std::string unlinked = launcher.queries.unlinked_install(game);
        view.add_button(Launcher::id_uninstall, "plates", "UNINSTALL",
                        !unlinked.empty() || game >= 2 ? "Your game files stay" : "", true);
        if (!unlinked.empty()) {
            view.add_button(Launcher::id_uninstall_remove, "plates", "UNINSTALL AND REMOVE GAME FILES",
                            "Your pilots, saves, settings and mods still stay", true);
        }
        view.add_button(Launcher::id_back, "foot", "KEEP IT", "", true).name = "KEEP IT";
        return;
    }
    // The WHAT'S NEW tab shows only BACK and the tabs, with no panels.
    if (view.page.whats_new) {
        view.add_button(Launcher::id_back, "foot", "BACK", "", true);
        add_tabs();
        return;
    }

    const FilesLines files = game_files_lines(game);
    if (files.shown) {
        view.add_page_panel("GAME FILES", files.first, files.second);
        // The files can be changed here only when `item_available` holds for the game.
        if (launcher.queries.item_available(game)) {
            add_row_button(Launcher::id_change_files, "CHANGE", "GAME FILES");
        }
    }

    switch (record.install_kind) {
    // A copy beside the launcher has the launcher's own version, shown without its leading "v".
    case install_beside:
        view.add_page_panel("INSTALLED GAME",
                            capitalise("Version " + upgrades::update::strip_v(launcher_version_text) +
                                       ", part of this package"),
                            record.program);
        break;
    case install_record:
        // The launcher's own copy is in use, and any linked program is listed as the unused other
        // copy; case `install_linked` below is the mirror image.
        add_own_panel("INSTALLED GAME");
        if (!record.linked_program.empty()) {
            add_linked_panel("OTHER COPY", "linked, not in use");
        }
        break;
    case install_linked:
        add_linked_panel("INSTALLED GAME", "linked");
        if (record.record_found) {
            add_own_panel("OTHER COPY");
        }
        break;
    default:
        // Check state 3 carries a release, whose version is offered with a DOWNLOAD button.
        // `back()` is that button, just appended, which turns amber.
        if (record.check.state == 3) {
            view.add_page_panel("INSTALLED GAME", "Not installed",
                                "Version " + upgrades::update::version_of_tag(record.check.release.tag) +
                                    " is available");
            add_row_button(Launcher::id_install_base + game, "DOWNLOAD", "");
            view.buttons.back().style = "amber";
        } else {
            view.add_page_panel("INSTALLED GAME", "Not installed", "");
        }
        break;
    }

    // Linking and installing from a file are not offered for a copy beside the launcher, and are
    // disabled while any job runs.
    if (record.install_kind != install_beside) {
        const bool idle = !launcher.jobs.job_running();
        const char* const link = record.linked_program.empty() ? "LINK A COPY ALREADY INSTALLED" : "LINK ANOTHER COPY";
        view.add_button(Launcher::id_link_copy, "links", link, "", idle).style = "flat";
        view.add_button(Launcher::id_install_from_file, "links", "INSTALL FROM A DOWNLOADED FILE", "", idle)
            .style = "flat";
    }
    view.add_button(Launcher::id_back, "foot", "BACK", "", true);
    add_tabs();
}

} // namespace sdlfe
