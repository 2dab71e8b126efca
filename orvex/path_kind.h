// Whether something stands at a path, asked without throwing; a status that
// cannot be read counts as nothing there.
#ifndef ORVEX_PATH_KIND_H
#define ORVEX_PATH_KIND_H

#include <filesystem>

namespace orvex {

// Something is there, links followed (a broken link is nothing).
bool path_exists(const std::filesystem::path& path);

// Something stands under the name itself, a broken link too.
bool name_taken(const std::filesystem::path& path);

} // namespace orvex

#endif
