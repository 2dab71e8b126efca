#ifndef ORVEX_FILES_PATHS_PATH_INSIDE_H
#define ORVEX_FILES_PATHS_PATH_INSIDE_H

#include <string>

namespace orvex {

// True when `path` lies strictly inside `folder`, both taken with their
// existing parts resolved (links followed) and the rest as written. False
// when either cannot be resolved. "/x" holds "/x/y", but not "/x" itself
// nor "/xy".
bool is_inside(const std::string& folder, const std::string& path);

} // namespace orvex

#endif
