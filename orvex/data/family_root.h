#ifndef ORVEX_DATA_FAMILY_ROOT_H
#define ORVEX_DATA_FAMILY_ROOT_H

#include <filesystem>
#include <string>

namespace orvex {

// The record "hexfall-root.txt" that names the family folder.
struct FamilyRoot {
    std::string root;
    std::string scope;
    std::string by;
    std::string at;
};

// XDG_DATA_HOME, else the home folder followed by "/.local/share"; the home
// folder is HOME, else the user database's entry. Empty when none is known.
std::string data_home();

// HOME joined with "Hexfall"; empty when HOME is unset or empty. The same
// folder for one user and for every user.
std::string home_family_folder(bool for_all_users = false);

// The portable folder in portable use, else the data home's "Hexfall".
std::string family_record_folder();

// The record file's full name, or empty.
std::string family_root_file();

// Fills the record from "key=value" lines; true when it names a root.
bool parse_family_root(const std::string& text, FamilyRoot& record);

// Reads the record file; all fields empty when there is none to read.
bool read_family_root(FamilyRoot& record);

// The record as written: "root=" always, then "scope=", "by=" and "at=" when
// not empty, each line ending in LF.
std::string family_root_text(const FamilyRoot& record);

// Replaces the record file as a whole (through a ".part" file and a rename),
// stamping today's local date when `at` is empty. On false `error` says why
// and an existing record is unchanged; on true `error` is left as it was.
// A field holding a line break or another control byte is refused, so that
// no folder name can forge a line of the record.
bool write_family_root(const FamilyRoot& record, std::string& error);

// True when the games folder sits directly in a family folder: its parent is
// named "Hexfall", or is the recorded root, or the default family folder.
bool parent_is_family_folder(const std::string& games_folder, bool for_all_users);

// The family folder to use: the recorded root when this user can make and
// write it and, for an install for every user, it is not one user's; else the
// default family folder (not probed, empty without HOME). `note` is emptied
// and, when the record is passed over, says why.
std::string family_folder_for(bool for_all_users, std::string& note);

// Two paths name one place: the same file when both exist, else the same
// lexically normal path. Empty paths are no place.
bool same_place(const std::filesystem::path& a, const std::filesystem::path& b);

// Set by a host program that knows where applications go; null unless a host
// sets it.
extern const char* (*applications_folder_hook)();

// Where applications are installed: the hook's answer when it is set, a test
// folder when HEXFALL_KIT_TEST is set and not empty, else "/Applications".
const char* applications_folder();

} // namespace orvex

#endif
