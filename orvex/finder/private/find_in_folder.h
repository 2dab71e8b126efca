// For the file finder and its tests only.
#ifndef ORVEX_FINDER_PRIVATE_FIND_IN_FOLDER_H
#define ORVEX_FINDER_PRIVATE_FIND_IN_FOLDER_H

#include <string>

namespace orvex {

// The file or folder that `relative` ("data/intro.dat", parts between '/')
// names inside `folder`, however a disc or an installed copy spells its
// parts' ASCII letters: `folder` followed by each part as the file system
// holds it ("/x/DATA/INTRO.DAT"), or an empty text when there is none.
// Each part is tried by its exact name first (links followed); only when
// that is missing is the folder listed, and the first entry equal to it with
// ASCII letters folded is taken. Empty parts are skipped; "." and ".." are
// names like any other. An empty `relative` gives `folder` when it exists.
// What kind of object was found is not said.
std::string find_in_folder(const std::string& folder, const std::string& relative);

} // namespace orvex

#endif
