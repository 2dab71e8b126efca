// What the launcher knows of one game of the run: its copy, status, release
// check, places and the marks its actions leave in a run.
#ifndef SCREENS_GAMES_GAME_RECORD_H
#define SCREENS_GAMES_GAME_RECORD_H

#include "games/programs/game_status.h"
#include "games/removal/how_to_remove.h"
#include "upgrades/install_marker.h"
#include "upgrades/notes/release_notes.h"
#include "upgrades/releases/game_verdict.h"

#include <string>
#include <vector>

namespace sdlfe {

// What a game counts as installed by: 0 nothing known, 1 the program
// given beside the launcher, 2 the launcher's install record, 3 a linked
// copy.
enum InstallKind : int { install_none = 0, install_beside = 1, install_record = 2, install_linked = 3 };

// One game's record. Discovery (find_games.cpp) fills its copy; until it
// runs the record says "nothing installed, not answered".
struct GameRecord {
    // ---- its copy ----
    // The program in use; for the six fixed games first the program given
    // at start.
    std::string program;
    // A program was given beside the launcher; it is never replaced.
    bool program_given = false;
    InstallKind install_kind = install_none;
    // The launcher's install record, read with record_found.
    upgrades::update::InstallMarker record{};
    // The launcher's install record was found with its program.
    bool record_found = false;
    // The program of a copy installed another way, linked here, and its
    // version.
    std::string linked_program;
    std::string linked_version;

    // ---- its status ----
    orvex::GameStatus status{};
    // Why its status has no answer (empty when it answered), and that its
    // status was asked in the current pass.
    std::string status_reason;
    bool asked_this_pass = false;

    // ---- its releases ----
    // The last release check taken: 0 not judged yet, 1 could not check, 2
    // nothing for this computer, 3 installable or newer, 4 newest.
    upgrades::update::GameVerdict check{};
    // The notes last written to (or read from) its whats-new file.
    std::vector<upgrades::update::Note> notes;
    // An install or update of it was started in this run.
    bool update_started = false;
    // Its update starts once the running game has closed.
    bool update_when_closed = false;

    // ---- its places ----
    // The games folder the player picked for it; empty for none.
    std::string picked_folder;
    // Its folder in the family folder, and why the default was used.
    std::string family_folder;
    std::string family_note;
    // Where the place question installs it by default, and its note.
    std::string default_place;
    std::string place_note;
    // How its copy is removed, for the game page's uninstall panel.
    games::Removal removal{};
    // Another copy of it was found, and its folder.
    bool other_copy = false;
    std::string other_copy_folder;

    // ---- its original files ----
    // Getting them runs, and its last words.
    bool originals_busy = false;
    std::string originals_problem;
    // The automatic fetch of its missing original files was tried.
    bool original_tried = false;

    // The card button's text last logged.
    std::string card_text;
};

} // namespace sdlfe

#endif
