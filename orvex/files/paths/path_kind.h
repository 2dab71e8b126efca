// Whether something stands at a path, asked without throwing; a status that
// cannot be read counts as nothing there.
#ifndef ORVEX_FILES_PATHS_PATH_KIND_H
#define ORVEX_FILES_PATHS_PATH_KIND_H

#include <filesystem>

namespace orvex {

// Something is there, links followed (a broken link is nothing).
bool path_exists(const std::filesystem::path& path);

// Something stands under the name itself, a broken link too.
bool name_taken(const std::filesystem::path& path);

// A folder is there, links followed.
bool is_folder(const std::filesystem::path& path);

// A folder stands under the name itself: a link to one does not count.
bool is_real_folder(const std::filesystem::path& path);

} // namespace orvex

#endif
