// Where a game built on the kit looks for its updates, as the game declares
// it, and the one work folder that every update step of the game shares.
#ifndef ORVEX_UPDATE_UPDATE_SOURCE_H
#define ORVEX_UPDATE_UPDATE_SOURCE_H

#include "orvex/update/copy_kind.h"
#include "orvex/update/catalog/update_verdict.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::sdl {

// The update work folder's name is this followed by the game's key.
inline constexpr const char* kUpdateFolderPrefix = "orvex-update-";
// The marker that makes such a folder the kit's, and its whole content.
inline constexpr const char* kUpdateMarkerName = "orvex-update-download.txt";
inline constexpr std::string_view kUpdateMarkerText =
    "orvex-setup-kit: a game's update while it downloads and installs.\n";

// Filled in by the game, then copied by every user (the in-game menu keeps
// its own) and moved into the start-up check's thread.
struct UpdateSource {
    std::string key;         // the game's catalog key; names the work folder
    std::string repo;        // fills "{repo}" in a home's releases address; needed for a check
    std::string tag_prefix;  // begins every release tag of the game
    std::string tag;         // this copy's own release tag
    // The package name template ("{tag}" or "{version}"), used when the
    // catalog names no package for this copy's kind.
    std::string package;
    CopyKind kind = CopyKind::unknown;
    std::vector<std::string> catalogs;  // catalog addresses, asked in order; needed
    std::vector<std::string> keys;      // Ed25519 public keys, 64 hex digits each; needed
    // The copy's place on disk (its folder, AppImage file or app bundle) and
    // the program's path inside it with '/' separators; either may be left
    // empty for the kit to find.
    std::string place;
    std::string program;
    std::vector<std::string> backup;  // names in the user folder backed up before an update
    // When not empty, asked for those names in place of `backup`.
    std::function<std::vector<std::string>()> backup_hook;
    // Names in the copy's folder that are the player's and stay with the
    // installed copy across updates.
    std::vector<std::string> carried;
    std::vector<std::string> arguments;  // what the restarted program gets after its own path
    std::string family_folder_name;      // the game's folder inside the family folder
    // The folder names the game's Windows setup installs it under.
    std::vector<std::string> setup_folder_names;
    std::string agent;           // who applies updates, for the finished-update note
    std::string counts_address;  // used when the catalog names none
    // When not empty and it answers false, no count is sent.
    std::function<bool()> counts_allowed;
    // Where work folders are made; empty: this user's private temporary base.
    std::string work_base;
    // Test sources: "file:///" addresses are taken everywhere, and the kit
    // settings' catalog list does not replace `catalogs`.
    bool allow_file = false;
    bool restarts_itself = false;  // the game starts itself again: no restart command
    // Seconds since the epoch for the start-up check's due test; empty: the
    // system clock.
    std::function<std::int64_t()> clock;
    // The revision of the games catalog the game was built with: a fetched
    // catalog older than it is refused, however well signed.
    int catalog_revision = 0;
};

// The installed copy's identity: the source's first six fields.
orvex::ThisCopy this_copy(const UpdateSource& source);

// True when HEXFALL_LAUNCHER is set and not empty: the launcher sets it for
// every game it starts.
bool started_by_launcher();

// The game's update work folder: "orvex-update-" + the source's key inside
// `base` (normally the source's `work_base`), or inside this user's private
// temporary base when `base` is empty, with its marker written. A folder of
// that name is taken only when it is the kit's (marked) or empty; see
// orvex::marked_work_folder. "" with `error` (when not null) set on failure;
// on success `error` is left alone.
std::string update_work_folder(const std::string& base, const UpdateSource& source, std::string* error);

// Where update_work_folder(base, source, ...) has the folder, by the same
// rule, for reading what was left there; nothing is made. "" when there is
// no such place (no private base yet, or a key that is no plain name).
std::string update_work_folder_place(const std::string& base, const UpdateSource& source);

}  // namespace orvex::sdl

#endif
