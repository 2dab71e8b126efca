// Installing the files one game of the family needs from another into a
// shared place of the family folder, claimed against other setups, and the
// record of the games that rely on such files.
#ifndef ORVEX_ORIGINALS_NEEDS_H
#define ORVEX_ORIGINALS_NEEDS_H

#include <functional>
#include <string>
#include <vector>

namespace orvex {

inline constexpr const char* kUsersRecordName = "rewrought-users.txt";

// The keys listed in `folder`'s users record, in file order, each once.
// Lines are cut of trailing spaces and carriage returns; empty lines and
// lines beginning with '#' are skipped. Empty when there is no record or it
// cannot be read.
std::vector<std::string> read_users_record(const std::string& folder);

// Lists `key` in `folder`'s users record. A key listed already leaves the
// file untouched; otherwise the whole record is written anew (header, then
// the keys) through a ".part" file. A key that could not be read back as
// itself (empty, a control byte, a leading '#', a trailing space) is
// refused, and so is an existing record that cannot be read: it is not
// taken for an empty one. True when the key is listed afterwards; on false
// `error` says why and the record is as it was.
bool add_to_users_record(const std::string& folder, const std::string& key, std::string& error);

// The family folder that needed games' files go into: the recorded root
// (unless it is recorded for every user and `shared_root_ok` is off), else
// the home's "Hexfall". Empty with `error` set when none can be named or
// this user cannot make or write it; a recorded root that fails does not
// fall back to the home's.
std::string needs_family_folder(bool shared_root_ok, std::string& error);

// Something is at `path` other than an empty folder or one that holds only
// work names (".orvex-stage", ".orvex-old", ".orvex-lock",
// ".orvex-filling.txt"). A link at the path is not followed and counts as
// something. A folder that cannot be listed counts as holding nothing.
bool folder_has_entries(const std::string& path);

// The result of install_needed_files.
struct NeedsResult {
    bool done = false;         // the files are in place at `folder`
    bool other_setup = false;  // another setup's claim, files there already, or the copy could not be put in place
    bool cancelled = false;    // the filler reported "cancelled"
    std::string folder;        // the files' folder when done
    std::string message;       // for the player; empty when done
};

// Fills the folder it is given with the needed files; true when they are
// all there. On false `error` says why; exactly "cancelled" when the player
// cancelled.
using NeedsFill = std::function<bool(const std::string& folder, std::string& error)>;

// Installs one needed game's files into "<base>/install", where the base is
// that game's folder in the family folder (claimed for `game_key`), else
// `fallback_name` in the family record folder. The base is claimed through
// "<base>/install.part" while `fill` fills a staging folder inside it; the
// filled copy is then put in place by renames, and its manifest, source
// record (when `source_sha256` is given) and users record (when `user_key`
// is given) are written. A finished copy is never replaced.
NeedsResult install_needed_files(const std::string& folder_name, const std::string& game_key,
                                 const std::string& fallback_name, bool shared_root_ok, const std::string& user_key,
                                 const std::string& source_sha256, const std::string& source_name,
                                 const NeedsFill& fill);

// Where an earlier install may have put a needed game's files, in the order
// to try: "<family folder>/<folder_name>/install" and "<family record
// folder>/<fallback_name>/install". Always two entries; an entry that cannot
// be formed is empty. Nothing is created or tested for existence.
std::vector<std::string> need_candidates(const std::string& folder_name, const std::string& fallback_name,
                                         bool shared_root_ok);

} // namespace orvex

#endif
