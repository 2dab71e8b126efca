#ifndef ORVEX_PORTABLE_H
#define ORVEX_PORTABLE_H

#include <string>
#include <vector>

namespace orvex {

// Whether this copy keeps its own files beside the program.
struct PortableState {
    // A "portable.txt" was found beside the program.
    bool asked = false;
    bool on = false;
    // The portable data folder ("user-data" in the program's folder).
    std::string folder;
    std::string problem;
};

// What the one-time copy of a game's saves into the portable folder did.
struct PortableCopy {
    bool copied = false;
    std::vector<std::string> copied_items;
    std::vector<std::string> failed_items;
    std::string message;
};

// The decision for a program in that folder. Only a host program that turns
// portable use on may get anything but the all-off record; the launcher never
// does, so it is always off here.
PortableState decide_portable(const std::string& program_folder);

void set_portable_state(const PortableState& state);

// The process-wide state; all off until set_portable_state.
const PortableState& portable_state();

// The start-up notice about portable use. Portable use is never allowed in
// the launcher, so this only hands back the problem text of an asked state.
std::string portable_notice(const PortableState& state, const PortableCopy& copy,
                            const std::string& program_words, const std::string& write_folder,
                            const std::string& mods_folder_name);

} // namespace orvex

#endif
