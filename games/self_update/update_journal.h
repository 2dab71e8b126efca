// The journal of a portable copy's update: which files move in and where
// the files they replace go, written before the first move so that a start
// after a crash can finish or undo the update.
#ifndef GAMES_SELF_UPDATE_UPDATE_JOURNAL_H
#define GAMES_SELF_UPDATE_UPDATE_JOURNAL_H

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace sdlfe {

inline constexpr const char* update_journal_name = ".launcher-update-moves.txt";
inline constexpr const char* update_staging_name = ".launcher-update";

// One planned move, both paths relative to the copy's folder with '/'
// between their parts; `aside` is empty when nothing stands at `rel`.
struct JournalMove {
    std::string rel;
    std::string aside;
};

// Writes the journal in `folder` whole and flushed. Paths holding a control
// byte cannot be journalled; the unpacking lets none through.
bool write_update_journal(const std::filesystem::path& folder, const std::vector<JournalMove>& moves,
                          std::error_code& ec);

// The journal's moves in order; none when there is no journal. A line whose
// paths are not plain relative paths is left out.
std::optional<std::vector<JournalMove>> read_update_journal(const std::filesystem::path& folder);

void remove_update_journal(const std::filesystem::path& folder);

// Removes the replaced files at `asides` (absolute paths inside `folder`)
// and lists those that stay in the leftovers list for the next start.
// Gives the number of entries the list holds now.
std::size_t retire_asides(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& asides);

} // namespace sdlfe

#endif
