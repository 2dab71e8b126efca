// A game's own page: its files and installed copies as panels with the
// buttons that act on them, the SETTINGS and WHAT'S NEW tabs, and the
// uninstall question that takes the page's place.
#include "screens/launcher.h"

#include "games/removal/how_to_remove.h"
#include "startup/version.h"
#include "upgrades/run_games.h"
#include "upgrades/versions.h"

#include <filesystem>

namespace sdlfe {

namespace {

const char* const not_found_yet = "Not found yet";
const char* const pick_here = "PLAY finds them, or pick them here";

// A name and its version, when the version is known.
std::string with_version(const std::string& name, const std::string& version)
{
    return version.empty() || version == "unknown" ? name : name + " " + version;
}

// A program inside a macOS app bundle is shown as the bundle.
std::string shown_program(const std::string& program)
{
    const std::size_t at = program.find(".app/Contents/MacOS/");
    return at == std::string::npos ? program : program.substr(0, at + 4);
}

} // namespace

Launcher::FilesLines Launcher::game_files_lines(int game) const
{
    if (game < 0 || static_cast<std::size_t>(game) >= max_games) {
        return {};
    }
    const auto i = static_cast<std::size_t>(game);
    const bool has_program = !games[i].program.empty();
    // What the main game's and the expansion's programs say about their files.
    const auto program_words = [&]() -> std::string {
        if (queries.status_read(game)) {
            return games[i].status.setup > 0 ? pick_here : "Update it to set up its game files";
        }
        return checks.later_ask_pending(game) ? "Checking its program..."
                                              : "Its program did not answer: PLAY asks again";
    };

    if (game == 0) {
        if (installs.kv3_install.found) {
            return {true,
                    lacks_text(with_version("Korvath 3", installs.kv3_install.version), kv3_no_music, kv3_no_movies,
                               "movies"),
                    installs.kv3_install.folder};
        }
        return has_program ? FilesLines{true, not_found_yet, program_words()} : FilesLines{};
    }
    if (game == 1) {
        if (!installs.expansion_folder.empty()) {
            return {true,
                    lacks_text(with_version("Quillmoor", installs.expansion_version), expansion_no_music,
                               expansion_low_sounds, "sounds"),
                    installs.expansion_folder};
        }
        return has_program ? FilesLines{true, not_found_yet, program_words()} : FilesLines{};
    }
    if (game == 2) {
        if (!installs.kv1_program_known) {
            return {};
        }
        if (!installs.kv1_game_folder.empty()) {
            return {true, "Korvath (1989)", installs.kv1_game_folder};
        }
        if (!queries.status_read(game)) {
            return {true, not_found_yet,
                    checks.later_ask_pending(game) ? "Checking Korvath 1 Rewoven..."
                                            : "Korvath 1 Rewoven did not answer: PLAY asks again"};
        }
        return {true, not_found_yet,
                games[i].status.setup <= 0 ? "Update Korvath 1 Rewoven to set up your Korvath (1989)"
                                       : "Your Korvath (1989): PLAY finds it, or pick it here"};
    }
    if (!has_program) {
        return {};
    }
    const orvex::GameStatus& answer = games[i].status;
    if (queries.status_read(game) && answer.files_state == 1 && answer.note != orvex::found_not_set_up) {
        return {true, answer.files_data.empty() ? "Your copy of the game" : answer.files_data, answer.files_where};
    }
    return {true, not_found_yet, queries.item_available(game) ? pick_here : "PLAY finds them"};
}

void Launcher::add_own_panel(const std::string& title)
{
    const auto i = static_cast<std::size_t>(view.page.game);
    const std::string key = upgrades::update::game_row(upgrades::update::to_game(view.page.game)).key;
    view.add_page_panel(title, capitalise(version_line(games[i].record.tag) + "installed by the launcher"),
                   (std::filesystem::path(queries.games_folder_for(view.page.game)) / key).string());
    add_row_button(id_open_uninstall, "UNINSTALL", "");
}

void Launcher::add_linked_panel(const std::string& title, const std::string& state)
{
    const auto i = static_cast<std::size_t>(view.page.game);
    std::string first = capitalise(version_line(games[i].linked_version) + state);
    if (!games[i].removal.words.empty()) {
        first += " \u00b7 " + games[i].removal.words;
    }
    view.add_page_panel(title, first, shown_program(games[i].linked_program));
    add_row_button(id_unlink, "UNLINK", "");
    if (games[i].removal.kind != 0) {
        add_row_button(id_open_uninstall_linked, "UNINSTALL", "UNINSTALL LINKED");
    }
}

void Launcher::build_game_page()
{
    const int game = view.page.game;
    if (game < 0 || static_cast<std::size_t>(game) >= max_games ||
        static_cast<std::size_t>(game) >= upgrades::update::game_count()) {
        return;
    }
    const auto i = static_cast<std::size_t>(game);
    games[i].removal = games[i].linked_program.empty() ? games::Removal{} : games::how_to_remove(games[i].linked_program, game);
    view.game_panels.clear();

    if (view.page.uninstall) {
        const std::string unlinked = queries.unlinked_install(game);
        view.add_button(id_uninstall, "plates", "UNINSTALL", !unlinked.empty() || game >= 2 ? "Your game files stay" : "", true);
        if (!unlinked.empty()) {
            view.add_button(id_uninstall_remove, "plates", "UNINSTALL AND REMOVE GAME FILES",
                       "Your pilots, saves, settings and mods still stay", true);
        }
        view.add_button(id_back, "foot", "KEEP IT", "", true).name = "KEEP IT";
        return;
    }
    if (view.page.whats_new) {
        view.add_button(id_back, "foot", "BACK", "", true);
        add_tabs();
        return;
    }

    const FilesLines files = game_files_lines(game);
    if (files.shown) {
        view.add_page_panel("GAME FILES", files.first, files.second);
        if (queries.item_available(game)) {
            add_row_button(id_change_files, "CHANGE", "GAME FILES");
        }
    }

    switch (games[i].install_kind) {
    case install_beside:
        view.add_page_panel("INSTALLED GAME",
                       capitalise("Version " + upgrades::update::strip_v(launcher_version_text) +
                                  ", part of this package"),
                       games[i].program);
        break;
    case install_record:
        add_own_panel("INSTALLED GAME");
        if (!games[i].linked_program.empty()) {
            add_linked_panel("OTHER COPY", "linked, not in use");
        }
        break;
    case install_linked:
        add_linked_panel("INSTALLED GAME", "linked");
        if (games[i].record_found) {
            add_own_panel("OTHER COPY");
        }
        break;
    default: {
        const upgrades::update::GameVerdict& check = games[i].check;
        if (check.state == 3) {
            view.add_page_panel("INSTALLED GAME", "Not installed",
                           "Version " + upgrades::update::version_of_tag(check.release.tag) + " is available");
            add_row_button(id_install_base + game, "DOWNLOAD", "");
            view.buttons.back().style = "amber";
        } else {
            view.add_page_panel("INSTALLED GAME", "Not installed", "");
        }
        break;
    }
    }

    if (games[i].install_kind != install_beside) {
        view.add_button(id_link_copy, "links", games[i].linked_program.empty() ? "LINK A COPY ALREADY INSTALLED" : "LINK ANOTHER COPY", "",
                   !jobs.job_running())
            .style = "flat";
        view.add_button(id_install_from_file, "links", "INSTALL FROM A DOWNLOADED FILE", "", !jobs.job_running()).style = "flat";
    }
    view.add_button(id_back, "foot", "BACK", "", true);
    add_tabs();
}

} // namespace sdlfe
