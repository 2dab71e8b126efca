// Re-rooting the paths stored in a game's key=value config files after the
// folders they point into moved.
#ifndef ORVEX_DATA_CONFIG_PATHS_H
#define ORVEX_DATA_CONFIG_PATHS_H

#include <string>
#include <utility>
#include <vector>

namespace orvex {

// One folder that moved: (from, to).
using FolderMove = std::pair<std::string, std::string>;

// The config text with the value of every line holding '=' (all after the
// first '=') passed through moved_path for each move in turn. One trailing CR
// is cut from every line and every line ends in LF. `changed` tells whether
// some value changed.
std::string config_text_moved(const std::string& text, const std::vector<FolderMove>& moves, bool& changed);

// Rewrites the config file when some value changed; a file that cannot be
// read, or where nothing changed, is left as it was (CRs included). The new
// text replaces the file through a ".part" file, so a failed write keeps the
// old file whole. Failures are not reported.
void rewrite_moved_paths(const std::string& config_file, const std::vector<FolderMove>& moves);

} // namespace orvex

#endif
