// Portable use: a copy that keeps its player data in "user-data" beside its
// program, asked for by a "portable.txt" there. Decided once at start.
#ifndef ORVEX_DATA_PORTABLE_H
#define ORVEX_DATA_PORTABLE_H

#include <string>
#include <vector>

namespace orvex {

// Whether this copy keeps its own files beside the program. The default
// record is a copy that is not portable.
struct PortableState {
    // "portable.txt" was found beside the program, and the host let us look.
    bool asked = false;
    bool on = false;
    // When on: the program folder's "user-data".
    std::string folder;
    // When asked but off: why.
    std::string problem;
};

// What the one-time copy of a game's saves into the portable folder did. The
// default record stands for a copy that was not tried.
struct PortableCopyResult {
    // Something was copied by this call.
    bool copied = false;
    // The copy was made at an earlier start; nothing was looked at.
    bool done_before = false;
    // The names copied, in copy order.
    std::vector<std::string> names;
    // Items seen and not copied: the name, a space and the reason in brackets.
    std::vector<std::string> left_out;
    // Why the copy failed; empty when it did not.
    std::string message;
};

// Set by a host program that offers portable use; null (never look for
// "portable.txt") unless a host sets it. The launcher leaves it null.
extern bool (*portable_allowed)();

// The decision for a program whose file lies in `program_folder`. Nothing on
// disk is looked at unless the hook is set and says yes. Never fails: any
// file-system error leaves portable use off.
PortableState decide_portable(const std::string& program_folder);

// Replaces the process-wide record; called once at start, before any other
// thread runs.
void set_portable_state(const PortableState& state);

// The process-wide record; the default record until set_portable_state.
const PortableState& portable_state();

// The start-up notice, up to four lines joined by "\n" (no final newline);
// empty when there is nothing to tell. `who` names whose files these are
// ("the launcher"), `place` is the usual data folder, `mods` the name of the
// mods folder inside the portable folder.
std::string portable_notice(const PortableState& state, const PortableCopyResult& copy, const std::string& who,
                            const std::string& place, const std::string& mods);

} // namespace orvex

#endif
