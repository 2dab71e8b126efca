// Putting a game's folder right at start-up after an update that stopped
// part way, and clearing the old copy an update left beside it.
#ifndef ORVEX_UPDATE_APPLY_UPDATE_REPAIR_H
#define ORVEX_UPDATE_APPLY_UPDATE_REPAIR_H

#include <string>
#include <vector>

namespace orvex {

// After a swap (new_copy_swap.h) that stopped part way: when `installed`
// is missing and "<installed>.old" is a marked copy, the old copy is renamed
// back first. Then, when `installed` is a folder (links followed), every
// carried name (plain entry names only) found in the marked
// "<installed>.new", then in the marked "<installed>.old", goes back into
// `installed`: moved back when `installed` lacks it, and otherwise both
// kept (a start may make a fresh one before this runs, and a running game
// may write one while the swap runs): the one changed last keeps the name,
// the other is renamed beside it as "<name>.kept" (or ".kept-2" and up). A
// mark left in `installed` is taken out. The siblings themselves stay for
// the next swap or the removals below. `program` is not needed: only the
// mark makes a sibling the update's own. Gives one note per entry moved or
// kept, or that could not be, for the caller to print and log; none when
// there was nothing to do.
std::vector<std::string> repair_interrupted_update(const std::string& installed,
                                                   const std::vector<std::string>& carried,
                                                   const std::string& program);

// Removes "<installed>.old" when it is a copy an update left there (a marked
// folder, or an empty one) that holds none of the `carried` entries, and
// notes it. Anything else there stays, with a note that it is in the way;
// so does a copy that holds an entry of the player's or could not be
// removed. `*stays` (when given) tells whether something stays there.
// `program` is not needed, as above. No notes when nothing is there.
std::vector<std::string> remove_left_old_copy(const std::string& installed, const std::string& program, bool* stays,
                                              const std::vector<std::string>& carried = {});

// The same for "<installed>.new", which a swap stopped after its exchange
// leaves holding the whole old copy: removed when it is the update's and
// holds none of the `carried` entries.
std::vector<std::string> remove_left_new_copy(const std::string& installed, const std::vector<std::string>& carried);

} // namespace orvex

#endif
