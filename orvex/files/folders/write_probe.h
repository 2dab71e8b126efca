// Whether this user can really write in a folder, asked by writing there.
// A probe never changes or removes a file it did not make itself: its file is
// created new under a unique name, never through a link, and only that file
// is removed again.
#ifndef ORVEX_FILES_FOLDERS_WRITE_PROBE_H
#define ORVEX_FILES_FOLDERS_WRITE_PROBE_H

#include <filesystem>
#include <string>
#include <string_view>

namespace orvex {

// Creates a new file in `folder` named `name_start` followed by a unique
// ending (".<process>-<number>"), writes `content` into it and removes it.
// True when the file was made and every byte was written and closed. A name
// already taken, as a file or as a link, is passed over and left as it was.
bool write_probe_file(const std::filesystem::path& folder, const std::string& name_start,
                      std::string_view content);

// True when `folder` is a directory in which this user could create a file.
// The probe file begins ".orvex-write-probe" and does not stay.
bool write_probe(const std::filesystem::path& folder);

// True when `folder` could be made and written by this user: its nearest
// existing ancestor (or itself) passes write_probe. Nothing is created.
// An empty text, or a relative one whose parts never exist, gives false.
bool can_write_at(const std::string& folder);

} // namespace orvex

#endif
