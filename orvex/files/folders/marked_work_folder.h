// The kit's work folders: one folder per job and game inside a base, which
// the kit takes as its own only while its marker file is in it. A folder of
// the same name that holds anything else is someone else's and is never
// written to.
#ifndef ORVEX_FILES_FOLDERS_MARKED_WORK_FOLDER_H
#define ORVEX_FILES_FOLDERS_MARKED_WORK_FOLDER_H

#include <string>
#include <string_view>

namespace orvex {

// The folder `name` (one plain path element) inside `base`, made when
// missing, with the file `marker` in it holding `marker_text` (rewritten
// every time). An empty `base` means this user's private temporary base
// (private_temp_base), made when missing; a base the caller gives is used as
// it is, its missing parents made.
// What stands at the name is taken only when it is a real folder of this
// user that holds the marker or nothing at all; a folder holding other
// things, another user's folder, a link or a file is refused with
// "<folder> is not the kit's folder, so nothing was written to it" and left
// untouched. Gives the folder's path, or "" with `error` (when not null)
// set: that text, "<folder> could not be made", or why there is no private
// base. `error` is left alone on success.
std::string marked_work_folder(const std::string& base, const std::string& name, const std::string& marker,
                               std::string_view marker_text, std::string* error);

// Where marked_work_folder(base, name, ...) has its folder, found by the same
// rule but without making or marking anything, for a reader of what an
// earlier step left there. "" when `name` is no plain path element or there
// is no base: `base` is empty and this user's private temporary base is not
// there (or is refused).
std::string marked_work_folder_place(const std::string& base, const std::string& name);

}  // namespace orvex

#endif
