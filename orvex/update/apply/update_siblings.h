// The two folders an update puts beside a game's installed folder, and the
// mark that tells them from a player's folders of the same names.
#ifndef ORVEX_UPDATE_APPLY_UPDATE_SIBLINGS_H
#define ORVEX_UPDATE_APPLY_UPDATE_SIBLINGS_H

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace orvex {

// The mark an update leaves at the top of every copy it puts beside the
// installed folder, the old copy included. Named as the kit's notes are, so
// the foreign-files test passes over it.
inline constexpr const char* kUpdateCopyMarkName = "orvex-update-copy.txt";

// "<installed>.new" and "<installed>.old", beside the folder even when its
// text ends in a slash.
std::filesystem::path new_sibling(const std::string& installed);
std::filesystem::path old_sibling(const std::string& installed);

// The carried names that can stand for one entry directly inside a folder
// (plain_entry_name), in their order, the mark's name left out.
std::vector<std::string> plain_carried_names(const std::vector<std::string>& carried);

// What the repair of an update that stopped part way names an entry of the
// player's that it keeps beside a newer namesake: the carried name and this,
// then "-2" and up when that is taken.
inline constexpr const char* kKeptSuffix = ".kept";

// The carried names (plain entry names only, in their order) and then the
// names in `folder` that the repair kept beside one of them
// ("saves.kept", "saves.kept-2"), in name order: all of them the player's,
// carried across every update.
std::vector<std::string> player_entries(const std::filesystem::path& folder, const std::vector<std::string>& carried);

// The first of player_entries() under which something stands in `folder`,
// not following a link: an entry of the player's, which must never go with
// the folder. "" when there is none.
std::string kept_entry_in(const std::filesystem::path& folder, const std::vector<std::string>& carried);

// A folder (not a link to one) holding the mark as a regular file (not a
// link): a copy an update put there.
bool holds_update_mark(const std::filesystem::path& folder);

// A folder (not a link to one) that an update may take away: marked, or
// empty, as a copy is for a moment before its mark is in and after the
// mark, the last of it, is gone.
bool is_update_leftover(const std::filesystem::path& folder);

// Writes the mark into the folder (a write step, never through a link) and
// flushes it and the folder to the disk.
bool write_update_mark(const std::filesystem::path& folder, std::error_code& ec);

// Takes the mark out of a folder when it is there as a regular file. Nothing
// there is no fault.
bool remove_update_mark(const std::filesystem::path& folder, std::error_code& ec);

// Removes a folder that is_update_leftover() with everything in it, the
// mark last, so that whatever a crash leaves still bears it. Folders inside
// that lock their owner out are opened up first. Each top entry is one step.
bool remove_update_copy(const std::filesystem::path& folder, std::error_code& ec);

} // namespace orvex

#endif
