// The revision of the kit's signed catalog, and the record of the newest
// one a game's user folder has taken, kept beside its live settings: a
// catalog once signed stays signed, and only its revision tells an old one
// served again from the one in use.
#ifndef ORVEX_UPDATE_CATALOG_CATALOG_REVISION_H
#define ORVEX_UPDATE_CATALOG_CATALOG_REVISION_H

#include <string>

namespace orvex {

// The record's name in the user folder.
inline constexpr const char* kCatalogRevisionName = "setup-kit-catalog-revision.txt";

// Reads the top "revision" member of a catalog text as the launcher does:
// the leading whole number of a JSON number ("7", "7.9" and "7e3" give 7), a
// number past the int range the nearest end of it; 0 when there is no such
// member or the text is no JSON object. False, with `revision` unchanged,
// when the member is no number. Only that member is built: the rest of the
// text is read and passed over.
bool catalog_revision(const std::string& catalog, int& revision);

// The newest revision recorded in `user_folder`; 0 when the folder is
// empty, or it holds no record that reads.
int taken_catalog_revision(const std::string& user_folder);

// Raises the record of `user_folder` to `revision` when that is newer than
// the one recorded, replacing the file whole (through "<name>.part"):
//   # The newest games catalog this folder took (orvex-setup-kit): an older one is refused.
//   revision=<revision>
// A record that stands but cannot be read is left as it is. False when
// nothing was written: no folder, nothing newer, or a failed write.
bool keep_catalog_revision(const std::string& user_folder, int revision);

} // namespace orvex

#endif
