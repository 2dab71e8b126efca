// Putting a game's folder right at start-up after an update that stopped
// part way, and clearing the old copy an update left beside it.
#ifndef ORVEX_UPDATE_UPDATE_REPAIR_H
#define ORVEX_UPDATE_UPDATE_REPAIR_H

#include <string>
#include <vector>

namespace orvex {

// After a swap (new_copy_swap.h) that stopped part way: when `installed`
// is missing and "<installed>.old" is a marked copy, the old copy is renamed
// back first. Then, when `installed` is a folder (links followed), every
// carried name (plain entry names only) that `installed` lacks comes back
// from the marked "<installed>.new", then from the marked "<installed>.old",
// and a mark left in `installed` is taken out. The siblings themselves stay
// for the next swap or remove_left_old_copy. `program` is not needed: only
// the mark makes a sibling the update's own. Gives one note per rename
// tried, for the caller to print; none when there was nothing to do.
std::vector<std::string> repair_interrupted_update(const std::string& installed,
                                                   const std::vector<std::string>& carried,
                                                   const std::string& program);

// Removes "<installed>.old" when it is a copy an update left there (a marked
// folder, or an empty one), and notes it. Anything else there stays, with a
// note that it is in the way; so does a copy that could not be removed.
// `*stays` (when given) tells whether something stays there. `program` is
// not needed, as above. No notes when nothing is there.
std::vector<std::string> remove_left_old_copy(const std::string& installed, const std::string& program, bool* stays);

} // namespace orvex

#endif
