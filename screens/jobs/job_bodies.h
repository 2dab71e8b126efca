// The bodies of the launcher's background jobs. A starter on the main
// thread fills one of these with what its job needs and moves it into
// Work::start; it then runs once on the job thread. A body reaches the
// launcher only through the shared records it holds, which the main thread
// reads once the job is done.
#ifndef SCREENS_JOBS_JOB_BODIES_H
#define SCREENS_JOBS_JOB_BODIES_H

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "games/done.h"
#include "games/programs/game_messages.h"
#include "games/removal/how_to_remove.h"
#include "games/programs/program_files.h"
#include "net/homes/catalog_records.h"
#include "net/transfers/download.h"
#include "net/homes/release_records.h"
#include "orvex/data/data_move.h"
#include "screens/jobs/work.h"
#include "upgrades/run_games.h"

namespace sdlfe {

// ---- progress adapters: each turns another progress form into a report
// for the job's callback ----

// The latest setup message as the stage, fraction and detail; the
// callback's answer.
std::function<bool(const orvex::SetupMessage&)> setup_keep_going(const Work::Report& report);
// Each progress line of a setup ask that is not a copy line; the answer is
// ignored (the keep-going adapter carries the cancel).
std::function<void(const orvex::SetupMessage&)> setup_line(const Work::Report& report);
// (fraction, stage text) of an install or a fetch; the callback's answer.
std::function<bool(double, const std::string&)> release_progress(const Work::Report& report);
// (fraction, file) of a data move under the stage "Copying and checking".
orvex::DataMoveProgress move_progress(const Work::Report& report);
// The launcher's own download: feeds the job's meter fields in `work` and
// reports nine tenths of the bar, the rest being the install.
DownloadProgress launcher_download(const Work::Report& report, Work& work, const std::string& tag);

// A scripted run's KV3_LAUNCHER_UPDATE_WAIT as the seconds to wait for a
// game's update helper: 1 to 599 as given, anything else (not given, not a
// number, 0, below, 600 or more) 600.
int update_wait_seconds(const char* text);

// ---- the bodies ----

// Kinds 1 to 4: a "--setup" ask of the main game's or the expansion's
// program, served to the player's screens.
struct ServedSetupJob {
    std::string program;
    std::vector<std::string> words;
    std::shared_ptr<orvex::SetupMessage> answer;
    bool show_words = false;  // a success shows the answer's words (kind 1)
    own::Result operator()(const Work::Report& report) const;
};

// Kind 12: a catalog game's program installs the files it found.
struct KitInstallJob {
    std::string program;
    std::vector<std::string> words;
    std::shared_ptr<orvex::SetupMessage> answer;
    own::Result operator()(const Work::Report& report) const;
};

// Kind 11: a catalog game's program looks at a picked place, or first
// searches for one when nothing was picked.
struct LookJob {
    std::string program;
    std::string path;  // may be empty
    std::shared_ptr<orvex::SetupMessage> answer;
    own::Result operator()(const Work::Report& report) const;
};

// Kind 8 from a release: installs or updates a game, or lets a linked copy
// update itself, then hands an older copy over.
struct InstallJob {
    std::shared_ptr<games::Done> done;
    upgrades::update::Game game = 0;
    upgrades::update::Release release;
    std::string folder;
    Work* work = nullptr;  // for its meter; may be null
    bool linked_updates_itself = false;
    std::string linked_program;
    std::vector<std::string> arguments;
    int wait_seconds = update_wait_seconds(nullptr);  // for the linked copy's update helper
    bool own_folder = false;  // `folder` is the game's own, not the games folder
    std::string older_copy;   // may be empty
    std::function<void(const std::string&, const std::string&)> repoint;
    own::Result operator()(const Work::Report& report) const;
};

// Kind 8 from a picked package file.
struct FileInstallJob {
    std::shared_ptr<games::Done> done;
    std::string games_folder;
    std::string file;
    std::string sha256;  // from the file check; may be empty
    std::vector<std::string> family_folders;  // per game of the run
    own::Result operator()(const Work::Report& report) const;
};

// Kind 13: a game's original files.
struct OriginalsJob {
    std::shared_ptr<games::Done> done;  // its `game` is set by the starter
    std::string program;
    std::vector<upgrades::update::CatalogGame::Original> sources;
    std::vector<std::string> arguments;
    std::string folder;
    Work* work = nullptr;
    int search_seconds = 0;
    bool ask_shared = false;
    own::Result operator()(const Work::Report& report) const;
};

// Kind 9: a picked release file against its signed SHA256SUMS.
struct FileCheckJob {
    std::string path;
    std::shared_ptr<games::FileCheck> check;
    own::Result operator()(const Work::Report& report) const;
};

// Kind 7: the launcher's own update, downloaded into this user's private
// work folder and put in place.
struct LauncherUpdateJob {
    upgrades::update::Release release;
    std::shared_ptr<std::string> restart;  // the program to start again
    std::shared_ptr<bool> first_home;      // the package came from the first home
    Work* work = nullptr;
    own::Result operator()(const Work::Report& report) const;
};

// Kind 6: the old copy of the moved data folder goes.
struct OldCopyRemovalJob {
    std::string old_copy;
    std::string data_folder;
    std::string usual;
    std::vector<std::string> moved;  // what the move copied
    own::Result operator()(const Work::Report& report) const;
};

// Kind 5: the player's data folder moves.
struct MoveJob {
    std::string data_folder;
    std::string destination;
    std::string usual;
    std::shared_ptr<std::vector<std::string>> moved;  // filled with what was copied
    own::Result operator()(const Work::Report& report) const;
};

// Kind 10: a game goes, and its game files with it when asked. It cannot
// be canceled.
struct UninstallJob {
    std::string games_folder;
    upgrades::update::Game game = 0;
    std::string game_files;  // empty unless they go too
    std::string name;
    std::string linked_program;  // a copy installed another way; empty for the launcher's own
    games::Removal removal;
    std::optional<std::string> own_trash;  // a scripted run's folder in place of the trash
    own::Result operator()(const Work::Report& report) const;
};

// The uninstall's second step: the game files in `folder` go, first renamed
// to ".install.removing" beside it so that a removal cut short never leaves
// a half-emptied folder under its own name. Only a folder that carries
// "kv3-install.txt" is removed. A ".install.removing" folder that a removal
// cut short left is removed first.
own::Result remove_game_files(const std::string& folder, const std::string& name);

} // namespace sdlfe

#endif
