#include "orvex/update/windows/setup_copy_place.h"

#include "orvex/data/family_root.h"
#include "orvex/update/update_names.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace orvex::sdl {

namespace fs = std::filesystem;

namespace {

// The Windows program folders, in the order they are tried. The same
// folder may come twice (ProgramW6432 and ProgramFiles on a 64-bit system).
std::vector<fs::path> program_folders()
{
    std::vector<fs::path> folders;
    for (const char* name : {"ProgramW6432", "ProgramFiles", "ProgramFiles(x86)"}) {
        if (const char* value = std::getenv(name); value != nullptr && value[0] != '\0') {
            folders.emplace_back(value);
        }
    }
    if (const char* local = std::getenv("LOCALAPPDATA"); local != nullptr && local[0] != '\0') {
        folders.push_back(fs::path(local) / "Programs");
    }
    return folders;
}

bool is_setup_folder(const UpdateSource& source, const fs::path& copy)
{
    for (const fs::path& programs : program_folders()) {
        for (const std::string& name : source.setup_folder_names) {
            if (same_place((programs / name).lexically_normal(), copy)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

std::string family_place_of_setup_copy(const UpdateSource& source, const std::string& copy_folder,
                                       bool for_all_users)
{
    // The name is joined to the family folder: one that is not a plain entry
    // would lead out of it (an absolute one would replace it).
    if (!plain_entry_name(source.family_folder_name) || source.setup_folder_names.empty()) {
        return {};
    }
    if (!is_setup_folder(source, fs::path(copy_folder).lexically_normal())) {
        return {};
    }
    std::string note;
    const std::string family = family_folder_for(for_all_users, note);
    if (!note.empty()) {
        std::printf("orvex: update: %s\n", note.c_str());
        std::fflush(stdout);
    }
    if (family.empty()) {
        return {};
    }
    return (fs::path(family) / source.family_folder_name).string();
}

} // namespace orvex::sdl
