// Putting a new copy of a program in place of the running one as one file,
// so that at every moment the program or its ".old" copy works.
#ifndef UPGRADES_SELF_UPDATE_REPLACE_PROGRAM_H
#define UPGRADES_SELF_UPDATE_REPLACE_PROGRAM_H

#include <string>

namespace upgrades::update {

// Copies `new_copy` beside `target` as "<target>.new", keeps `target` as
// "<target>.old" (a second link to it, or a copy), renames the new one over
// the target in one step and removes the old one: the target's name always
// holds a whole program, whenever the process ends. A ".new" or ".old" of an earlier try is removed first when it is a
// plain file; anything else under those names stops it. On false `error`
// says why and `target` is the old program; on true `error` is unchanged.
bool replace_program(const std::string& new_copy, const std::string& target, std::string& error);

} // namespace upgrades::update

#endif
