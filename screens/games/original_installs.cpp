// Where the player's original main game and expansion are, what their files
// lack and the notes their programs left, as the programs' statuses say.
#include "screens/games/game_finder.h"

#include "screens/launcher.h"

#include "games/kv3_cfg.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace sdlfe {

namespace {

bool holds(const std::vector<std::string>& list, const char* word)
{
    return std::find(list.begin(), list.end(), word) != list.end();
}

// Any error while comparing, such as a path that cannot be read, counts as not the same folder.
bool same_folder(const std::string& a, const std::string& b)
{
    std::error_code ec;
    const bool same = std::filesystem::equivalent(a, b, ec);
    return same && !ec;
}

// An empty path is no folder, and an error while checking reads as false.
bool is_folder(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

} // namespace

std::string Launcher::with_short_folder(const std::string& note, const std::string& folder) const
{
    const std::size_t at = folder.empty() ? std::string::npos : note.find(folder);
    if (at == std::string::npos) {
        return note;
    }
    std::string line = note;
    line.replace(at, folder.size(), body_text.fit(folder, 14, 440, 0));
    return line;
}

// Asks game 0's status when this pass has not, then fills kv3_install afresh. It takes one of two
// paths: the answer of a program that sets its files up, or the looser rules for an older program.
void GameFinder::find_kv3_install()
{
    launcher.status_asks.refresh_when_needed(0);
    launcher.installs.kv3_install = {};
    const orvex::GameStatus& status = launcher.games[0].status;
    // Only an answered status with setup above 0 decides alone. For such a program, files_state 1
    // with a folder means found, and options.install is never tried.
    if (launcher.checks.status_answered(0) && status.setup > 0) {
        if (status.files_state != 1 || status.files_where.empty()) {
            std::printf("kv3: launcher: no Korvath 3 install found\n");
            return;
        }
        launcher.installs.kv3_install.found = true;
        launcher.installs.kv3_install.folder = status.files_where;
        // This path shows "unknown" when the status names no version; the older-program path below
        // keeps the empty text.
        launcher.installs.kv3_install.version = status.files_data.empty() ? "unknown" : status.files_data;
        launcher.installs.kv3_install.found_text =
            found_at_text(launcher.installs.kv3_install.version, launcher.installs.kv3_install.folder, false);
        // Files found but not set up are still recorded as found, and are also marked as offered
        // to copy in.
        launcher.installs.kv3_install.offer = status.note == orvex::found_not_set_up;
        if (launcher.installs.kv3_install.offer) {
            std::printf("kv3: launcher: the game files at %s: offered to copy them in\n",
                        launcher.installs.kv3_install.folder.c_str());
        }
        std::printf("kv3: launcher: %s\n", launcher.installs.kv3_install.found_text.c_str());
        return;
    }
    // An older program that does not set its files up: its word, or the
    // folder kv3.cfg names, is taken as it is.
    std::string folder =
        launcher.checks.status_answered(0) && status.files_state == 1 ? status.files_where : std::string();
    // The install option is the last resort here, and only while it names an existing directory.
    if (folder.empty() && is_folder(launcher.options.install)) {
        folder = launcher.options.install;
    }
    if (folder.empty()) {
        std::printf("kv3: launcher: no Korvath 3 install found\n");
        return;
    }
    launcher.installs.kv3_install.found = true;
    launcher.installs.kv3_install.folder = folder;
    // files_data may be empty here, since an older program's answer is not checked.
    launcher.installs.kv3_install.version = status.files_data;
    launcher.installs.kv3_install.found_text = found_at_text(status.files_data, folder, false);
    std::printf("kv3: launcher: Korvath 3 at %s (an older program: not checked)\n", folder.c_str());
}

// Without an expansion program, nothing is asked and every installs field keeps its value.
void GameFinder::find_expansion_install()
{
    if (launcher.games[1].program.empty()) {
        return;
    }
    launcher.status_asks.refresh_when_needed(1);
    const orvex::GameStatus& status = launcher.games[1].status;
    const bool answered = launcher.checks.status_answered(1);
    // A copy of the folder the status named, empty when it named none.
    const std::string where = status.files_where;
    // The qm_install folder recorded in the options, compared with what is found.
    const std::string& kept = launcher.options.qm_install;
    if (answered && status.setup > 0 && status.files_state == 1 && !where.empty()) {
        launcher.installs.expansion_offered.clear();
        // Found but not set up: the folder is only offered, and expansion_folder is not set to it.
        if (status.note == orvex::found_not_set_up) {
            launcher.installs.expansion_offered = where;
            std::printf("kv3: launcher: Quillmoor found at %s: offered, not taken\n", where.c_str());
            return;
        }
        launcher.installs.expansion_folder = where;
        // The recorded qm_install already names this folder (by filesystem identity, not text), so
        // nothing is written.
        if (!kept.empty() && same_folder(kept, where)) {
            std::printf("kv3: launcher: Quillmoor at %s: ready\n", launcher.installs.expansion_folder.c_str());
            return;
        }
        if (!kept.empty()) {
            std::printf("kv3: launcher: Quillmoor in our folder %s, not %s: ours in use\n", where.c_str(),
                        kept.c_str());
        }
        // The found folder replaces the recorded one as qm_install in the write folder's config,
        // also when none was recorded.
        set_cfg_key(launcher.options.write_dir, "qm_install", where);
        std::printf("kv3: launcher: Quillmoor at %s: ready\n", launcher.installs.expansion_folder.c_str());
        return;
    }
    launcher.installs.expansion_offered.clear();
    // A program that sets up found nothing and no folder is recorded: there is no expansion. With
    // a recorded folder the search goes on below.
    if (answered && status.setup > 0 && kept.empty()) {
        std::printf("kv3: launcher: no Quillmoor install found\n");
        return;
    }
    // An older program's folder is taken without any check of its contents.
    std::string folder = answered && status.files_state == 1 ? where : std::string();
    if (folder.empty()) {
        // The launcher's own copy of the expansion's files, in its write
        // folder, as an older program left it.
        const std::string write_folder = launcher.queries.expansion_write_folder();
        // The install subfolder of the expansion's write folder, tried only when a write folder
        // can be named.
        const std::string install = write_folder.empty() ? std::string() : join_path(write_folder, "install");
        // The folder counts only if Korv3.exe is in it, whatever the case of its letters.
        if (!install.empty() && !find_path_any_case(install, "Korv3.exe").empty()) {
            folder = install;
            const bool same = !kept.empty() && same_folder(folder, kept);
            if (!kept.empty() && !same) {
                std::printf("kv3: launcher: Quillmoor in our folder %s, not %s: ours in use\n", folder.c_str(),
                            kept.c_str());
            }
            // qm_install is written only when it does not already name this folder.
            if (!same) {
                set_cfg_key(launcher.options.write_dir, "qm_install", folder);
            }
        }
    }
    // Last, the recorded folder itself, if it is still a directory.
    if (folder.empty() && is_folder(kept)) {
        folder = kept;
    }
    if (folder.empty()) {
        std::printf("kv3: launcher: no Quillmoor install found\n");
        return;
    }
    launcher.installs.expansion_folder = folder;
    std::printf("kv3: launcher: Quillmoor at %s (not checked here)\n", launcher.installs.expansion_folder.c_str());
}

// Resets the music and sound flags first, so a missing folder or a status that does not cover it
// leaves both false.
void GameFinder::check_expansion_contents()
{
    launcher.play_options.expansion_no_music = false;
    launcher.play_options.expansion_low_sounds = false;
    if (launcher.installs.expansion_folder.empty()) {
        return;
    }
    launcher.status_asks.refresh_when_needed(1);
    // A status that does not name this folder from a setting-up program says nothing of its
    // contents, so the version is cleared.
    if (!launcher.queries.status_covers(1, launcher.installs.expansion_folder)) {
        launcher.installs.expansion_version.clear();
        return;
    }
    const orvex::GameStatus& status = launcher.games[1].status;
    // The flags follow the exact words in files_lacks; any other wording leaves them false.
    launcher.play_options.expansion_no_music = holds(status.files_lacks, "music");
    launcher.play_options.expansion_low_sounds = holds(status.files_lacks, "full-quality sounds");
    launcher.installs.expansion_version = status.files_data.empty() ? "unknown" : status.files_data;
    if (!status.files_lacks.empty()) {
        std::printf("kv3: launcher: games: qm: lacks %s\n", join_with_commas(status.files_lacks).c_str());
    }
}

// Re-reads the expansion's contents, then returns its status notes with the music folder
// shortened. result, when given, gets ok, the message and the folder.
std::vector<std::string> Launcher::expansion_lines(own::Result* result)
{
    finder.check_expansion_contents();
    std::vector<std::string> lines;
    bool ok = false;
    std::string message;
    if (queries.status_covers(1, installs.expansion_folder)) {
        const orvex::GameStatus& status = games[1].status;
        // With a covering status, ok means the files are complete; otherwise the first missing
        // entry, if any, is the message.
        ok = status.files_state == 1;
        if (ok) {
            message = found_at_text("", installs.expansion_folder, true);
        } else if (!status.files_missing.empty()) {
            message = status.files_missing.front();
        }
        const std::string music =
            join_path(game_folder_of_program(installs.expansion_folder, queries.expansion_write_folder()), "music");
        for (const std::string& note : status.notes) {
            lines.push_back(with_short_folder(note, music));
        }
    } else {
        // Without a covering status, any known folder counts as ok and no notes are given.
        ok = !installs.expansion_folder.empty();
        message = found_at_text("", installs.expansion_folder, true);
    }
    if (result != nullptr) {
        *result = own::Result{ok, false, message, "", {}, installs.expansion_folder};
    }
    return lines;
}

// Rebuilds the main game's note lines and its music and movie flags from a status that covers the
// found folder.
void GameFinder::check_kv3_contents()
{
    launcher.view.main_note_lines.clear();
    launcher.play_options.kv3_no_music = false;
    launcher.play_options.kv3_no_movies = false;
    if (!launcher.installs.kv3_install.found) {
        return;
    }
    launcher.status_asks.refresh_when_needed(0);
    // An uncovering status drops the once-per-release notes; the note lines and flags stay as they
    // were cleared.
    if (!launcher.queries.status_covers(0, launcher.installs.kv3_install.folder)) {
        launcher.view.main_notes_once.clear();
        return;
    }
    const orvex::GameStatus& status = launcher.games[0].status;
    launcher.play_options.kv3_no_music = holds(status.files_lacks, "music");
    launcher.play_options.kv3_no_movies = holds(status.files_lacks, "movies");
    if (!status.files_lacks.empty()) {
        std::printf("kv3: launcher: games: kv3: lacks %s\n", join_with_commas(status.files_lacks).c_str());
    }
    const std::string game_folder =
        game_folder_of_program(launcher.installs.kv3_install.folder, launcher.options.write_dir);
    // With no game folder known, the bare word "music" is what gets shortened in the notes.
    const std::string music = game_folder.empty() ? std::string("music") : join_path(game_folder, "music");
    // notes_once is clamped to 0 through the note count. With 5 notes and notes_once 7, all 5 are
    // once-only and no every-run notes remain. With notes_once -1, none is once-only.
    const std::size_t once =
        static_cast<std::size_t>(std::clamp(status.notes_once, 0, static_cast<int>(status.notes.size())));
    launcher.view.main_notes_once.assign(status.notes.begin(),
                                         status.notes.begin() + static_cast<std::ptrdiff_t>(once));
    // The notes of every run first, then those shown once per release.
    for (std::size_t n = once; n < status.notes.size(); ++n) {
        std::printf("kv3: launcher: note: %s\n", status.notes[n].c_str());
        // Every-run notes get the music folder shortened; the once-per-release notes below are
        // added as they are.
        launcher.view.main_note_lines.push_back(launcher.with_short_folder(status.notes[n], music));
    }
    for (const std::string& note : launcher.view.main_notes_once) {
        std::printf("kv3: launcher: note: %s\n", note.c_str());
        launcher.view.main_note_lines.push_back(note);
    }
}

} // namespace sdlfe
