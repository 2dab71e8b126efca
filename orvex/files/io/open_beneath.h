// Opening a file inside a folder one path part at a time, never through a
// symbolic link, so that a link planted anywhere below the folder cannot
// lead a read or a write outside it.
#ifndef ORVEX_FILES_IO_OPEN_BENEATH_H
#define ORVEX_FILES_IO_OPEN_BENEATH_H

#include <string>

namespace orvex {

// Opens the folder that holds `relative` (a plain relative path, see
// is_plain_relative_path) inside `folder`: `folder` itself, which must not
// be a link (its own parents may be), then each part of `relative` but the
// last, none of which may be a link. With `make_folders`, missing parts are
// made (mode 0755). Gives the folder's descriptor (close-on-exec) with
// `last` set to the final part, or -1 with errno set: ELOOP when a part is a
// link, ENOTDIR when it is no folder, EINVAL for a path that is not plain.
int open_parent_beneath(const std::string& folder, const std::string& relative, bool make_folders,
                        std::string& last);

} // namespace orvex

#endif
