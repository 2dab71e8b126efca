#ifndef ORVEX_FAMILY_ROOT_H
#define ORVEX_FAMILY_ROOT_H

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

} // namespace orvex

#endif
