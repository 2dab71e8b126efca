// The games' whats-new files and seen.txt in the write folder, a game's page
// with its WHAT'S NEW once after an update, and the launcher update screen's
// notes.
#include "screens/launcher.h"

#include "orvex/files/io/file_text.h"
#include "orvex/files/io/whole_file.h"
#include "startup/version.h"
#include "upgrades/notes/note_lines.h"
#include "upgrades/notes/release_notes.h"
#include "upgrades/run_games.h"
#include "upgrades/notes/seen_file.h"
#include "upgrades/versions.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace sdlfe {

namespace fs = std::filesystem;

namespace {

bool in_table(int game)
{
    return game >= 0 && static_cast<std::size_t>(game) < max_games &&
           static_cast<std::size_t>(game) < upgrades::update::game_count();
}

void make_folder(const std::string& folder)
{
    std::error_code ignored;
    fs::create_directories(folder, ignored);
}

} // namespace

std::string Launcher::whats_new_folder() const { return (fs::path(options.write_dir) / "whats-new").string(); }

void Launcher::write_whats_new(int game, const std::vector<upgrades::update::Note>& notes)
{
    if (!in_table(game) || notes.empty()) {
        return;
    }
    const auto i = static_cast<std::size_t>(game);
    if (notes == games[i].notes) {
        return;
    }
    games[i].notes = notes;
    if (options.write_dir.empty()) {
        return;
    }
    const std::string folder = whats_new_folder();
    make_folder(folder);
    // Written whole beside the old file and renamed over it: a failed write
    // keeps the old notes.
    const std::string file = folder + "/" + upgrades::update::game_row(game).key + ".json";
    orvex::replace_file_text(file, upgrades::update::notes_json(notes));
}

std::string& Launcher::seen_version(const std::string& key)
{
    if (!seen_loaded) {
        seen_loaded = true;
        std::string text;
        bool opened = false;
        if (options.write_dir.empty()) {
            // Nothing to read.
        } else if (orvex::read_whole_file(whats_new_folder() + "/seen.txt", &text, &opened)) {
            seen_versions = upgrades::update::read_seen_text(text);
        } else if (opened || errno != ENOENT) {
            // Read as empty, but never written over: what it holds is not known.
            seen_unreadable = true;
            std::printf("kv3: launcher: seen.txt cannot be read: it is left as it is\n");
        }
    }
    return seen_versions[key];
}

void Launcher::write_seen()
{
    if (options.write_dir.empty() || seen_unreadable) {
        return;
    }
    const std::string folder = whats_new_folder();
    make_folder(folder);
    orvex::replace_file_text(folder + "/seen.txt", upgrades::update::seen_text(seen_versions));
}

void Launcher::open_game_page(int game)
{
    view.page.game = game;
    view.page.uninstall = false;
    view.page.whats_new = false;
    view.status.clear();
    view.screen = ScreenKind::game_page;
    if (!in_table(game)) {
        build_screen();
        return;
    }
    finder.look_again_if_gone(game);
    const std::string installed = games.installed_version(game);
    const std::string key = upgrades::update::game_row(game).key;
    std::string& seen = seen_version(key);
    view.page.whats_new = upgrades::update::is_newer_tag(seen, installed);
    if (view.page.whats_new) {
        std::printf("kv3: launcher: page %s: WHAT'S NEW, updated from %s to %s\n", key.c_str(), seen.c_str(),
                    installed.c_str());
    }
    if (!installed.empty() && installed != seen) {
        seen = installed;
        write_seen();
    }
    build_screen();
}

void Launcher::update_notes()
{
    launcher_notes_lines.clear();
    if (chosen_update == nullptr) {
        launcher_notes_lines.emplace_back("(No notes with this release.)");
        return;
    }
    const upgrades::update::Verdict& verdict = *chosen_update;
    std::vector<upgrades::update::Note> notes =
        upgrades::update::notes_between(verdict.notes, launcher_version_text, verdict.release.tag);
    if (notes.empty()) {
        notes.push_back(upgrades::update::Note{verdict.release.tag, verdict.release.body});
    }
    for (const upgrades::update::Note& note : notes) {
        if (launcher_notes_lines.size() >= most_notes_lines) {
            break;
        }
        std::vector<std::string> lines;
        if (!launcher_notes_lines.empty()) {
            lines.emplace_back();
        }
        if (notes.size() > 1) {
            lines.push_back("VERSION " + upgrades::update::strip_v(note.tag));
        }
        for (const upgrades::update::BodyLine& line : upgrades::update::body_lines(note.body)) {
            lines.push_back(line.text);
        }
        for (const std::string& line : lines) {
            if (launcher_notes_lines.size() >= most_notes_lines) {
                break;
            }
            launcher_notes_lines.push_back(line);
            // The run log gets the notes as a reader of the screen would
            // see them: wrapped at 500 pixels of the title family.
            for (const std::string& wrapped : title_text.wrap(line, 13, 500)) {
                std::printf("kv3: launcher: update notes: %s\n", wrapped.c_str());
            }
        }
    }
    if (launcher_notes_lines.empty()) {
        launcher_notes_lines.emplace_back("(No notes with this release.)");
    }
}

} // namespace sdlfe
