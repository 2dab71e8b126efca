// What a game built on the kit tells the setup window about itself, the
// options of one run of the window and what the run gives back. A job's
// progress and result (Progress, InstallResult) come with it from
// orvex/update/download/job_records.h, where the kit's downloads share them.
//
// Plain value records, copied, moved and destroyed member by member. A hook
// is a std::function; an empty one means the kit's own way, as each says.
// Hooks run on the thread that asks: look_hook, why_not_hook,
// copy_files_hook, game_folder_hook and a Need's install_hook on the job
// thread; find_installed_hook, describe_hook, ask_first_hook,
// start_launcher_hook and a Need's find_hook and check_hook on the window's
// thread; play_in_place_hook on both.
#ifndef ORVEX_SETUP_SETUP_RECORDS_H
#define ORVEX_SETUP_SETUP_RECORDS_H

#include "orvex/finder/file_probes.h"
#include "orvex/finder/found.h"
#include "orvex/originals/installed_copy_places.h"
#include "orvex/originals/shared_original.h"
#include "orvex/update/download/job_records.h"

#include <functional>
#include <string>
#include <vector>

namespace orvex::sdl {

// A job's progress callback: false asks the job to stop.
using ProgressCallback = std::function<bool(const Progress&)>;

// Another game whose files this game needs.
struct Need {
    // The needed game's key in the signed catalog: its download sources are
    // asked for under this key.
    std::string need_key;
    // Its display name (rows, job titles, log lines).
    std::string need_name;
    // The name of its folder inside the recorded family folder.
    std::string family_folder_name;
    // The key its folder is claimed with (the game-folder mark).
    std::string mark_key;
    // The name of its folder inside the family record's folder.
    std::string data_folder_name;
    // Where the needed files are already; an empty text for nowhere. An
    // exception counts as an empty answer.
    std::function<std::string()> find_hook;
    // True when `folder` holds the needed files and can be read where it
    // is; `reason` (never null) takes why not.
    std::function<bool(const std::string& folder, std::string* reason)> check_hook;
    // Copies the needed files from `source` (a downloaded file or a picked
    // place) into `target`, reporting through `progress`; true when `target`
    // then holds them. A hook stopped by `progress` sets `reason` to
    // "cancelled". Without it the game cannot install this need.
    std::function<bool(const std::string& source, const std::string& target, const ProgressCallback& progress,
                       std::string* reason)>
        install_hook;
    // The version handed to the catalog reader for the needed game's
    // sources.
    std::string need_version;
};

// The options of one run of the setup window.
struct SetupOptions {
    // The player's folder for this game: the kit's settings layers are read
    // from it, it is the default game folder, and its "install" subfolder is
    // one of the setup's own folders.
    std::string user_folder;
    // Where the game's files go when the player picks no folder; a found
    // installed copy that is this very folder is played where it is.
    std::string files_folder;
    // The folder of the files the game uses now; empty when none are set up.
    std::string in_use;
    // A line shown on the files screen.
    std::string notice;
    // The status shown when a look finds the very files already in use.
    std::string in_use_words;
    // A path to look at when the window opens, instead of searching.
    std::string look_first;
    // Where downloads of the original files are kept; the temporary folder
    // when empty.
    std::string download_folder;
    // The game program's folder; SDL's base path when empty.
    std::string program_folder;
    // With files in use, the files screen offers PLAY instead of QUIT.
    bool may_play = false;
    // Runs the needs step at the window's start when the game has needs.
    bool check_needs = false;
    // A family folder recorded for all users may take needed games' files.
    bool all_users_family = false;
    // Nobody watches: the dummy video driver unless one is set, a hidden
    // window, the software renderer, no vertical sync, no sounds.
    bool headless = false;
    // The window size asked for, at least 640 by 360; the window lays out
    // in 960 by 540.
    int width = 960;
    int height = 540;
    // Put before every log line printed to standard output.
    std::string log_prefix;
    // Takes each log line instead of standard output.
    std::function<void(const std::string& line)> log_hook;
};

// A game as the kit's setup sees it. The caller's Game must stay alive and
// unchanged until the window returns: the window and its look job read it in
// place.
struct Game {
    // The game's key, as a probe verdict names it: a found copy is this
    // game's only when the Found's `game` equals it byte for byte. It also
    // names the download work folder.
    std::string key;
    // The display name: window title, sentences, job titles.
    std::string name;
    // The key written into a game-folder mark and looked for in one; the key
    // that shared copies and the needs steps receive.
    std::string folder_key;
    // The name of the game's own folder, made inside a picked folder that
    // already holds other files.
    std::string folder_name;
    // How sentences name the game's program file; when empty they use words
    // of their own.
    std::string program_name;
    // How the game's original files are recognised.
    FileProbes probes;
    // Finds an installed copy instead of the kit's own search: the folder of
    // one for the program folder, or an empty text for none.
    std::function<std::string(const std::string& program_folder)> find_installed_hook;
    // Where the kit's own search for an installed copy looks.
    InstalledCopyPlaces places;
    // The game's own look at a path: true when `found` (which starts empty)
    // now holds the game's answer. It counts only when the answer's `game`
    // equals `key`; false or an exception counts as nothing found.
    std::function<bool(const std::string& path, Found* found)> look_hook;
    // Replace, whole, the words naming what the player may pick, what a file
    // picker asks for, and what the game reads.
    std::string pick_words;
    std::string picker_words;
    std::string accepts_words;
    // The sentence that describes a found copy.
    std::function<std::string(const Found& found)> describe_hook;
    // True: a chosen copy is confirmed before it is installed; false: it is
    // installed at once. Without it a copy is confirmed unless its Found has
    // a version.
    std::function<bool(const Found& found)> ask_first_hook;
    // Why a path holds no copy of the game, or an empty text; an exception
    // counts as an empty text.
    std::function<std::string(const std::string& path)> why_not_hook;
    // The game's own copying of what it needs from `found` into `target`.
    // Without it nothing can be installed.
    std::function<InstallResult(const Found& found, const std::string& target, const std::string& game_folder,
                                const ProgressCallback& progress)>
        copy_files_hook;
    // The folder from which a found installed copy is played where it is,
    // or an empty text to copy it.
    std::function<std::string(const Found& found)> play_in_place_hook;
    // The game's folder for a target folder.
    std::function<std::string(const std::string& target, const SetupOptions& options)> game_folder_hook;
    // The signed catalog that names download sources of the original files:
    // its addresses, the public keys (hex) its signature is checked against,
    // and this game's key in it. Downloads are offered only when all three
    // are set.
    std::vector<std::string> catalog_addresses;
    std::vector<std::string> catalog_keys;
    std::string catalog_key;
    // The original sources the kit knows file by file; a shared copy is
    // sought only among these.
    std::vector<SourceFiles> sources;
    // This game's version, for the catalog reader: a source that names a
    // minimum game version is left out when this one is older or empty.
    std::string version;
    // Other games whose files this game needs, in the needs screen's order.
    std::vector<Need> needs;
    // A shorter name for running text; `name` when empty.
    std::string short_name;
    // Starts the launcher so that it gets the needed games' files: true when
    // it was started. Without it the needs screen offers no such button.
    std::function<bool()> start_launcher_hook;
};

// What a run of the setup window gives back.
struct SetupResult {
    // 0: the game's files (and every needed game's files) are set up; 1: not
    // set up; 2: the window could not start, or a game hook that the
    // window's thread called threw.
    int outcome = 1;
    // Where the game's files are, with outcome 0.
    std::string folder;
    // Why the window could not start or ended, with outcome 2.
    std::string error;
    // Where each needed game's files are, in the order of the Game's needs.
    std::vector<std::string> need_folders;
    // The launcher was started to get the needed games' files.
    bool launcher_started = false;
};

} // namespace orvex::sdl

#endif
