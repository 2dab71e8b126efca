// What the kit's note files share: their paths in the caller's folder, the
// folder made on the way, and the in-place write of the two one-shot notes.
#ifndef ORVEX_UPDATE_PRIVATE_NOTE_FILE_H
#define ORVEX_UPDATE_PRIVATE_NOTE_FILE_H

#include <string>
#include <string_view>

namespace orvex {

// `folder` joined with `name`. Empty for an empty folder: with no folder
// known a note would land in whatever folder the process happens to run in.
std::string note_path(const std::string& folder, const char* name);

// Makes `folder` and its parents; a failure shows later as a failed write.
void make_note_folder(const std::string& folder);

// Writes `text` as the whole file at `path`, in place: truncated and
// written, not renamed in. A symbolic link under the name is replaced, never
// written through; anything else that is no regular file (a folder, a FIFO,
// a device) gives false without waiting on it. False too when a write or the
// close fails, which may leave a part of the text.
bool write_note_in_place(const std::string& path, std::string_view text);

} // namespace orvex

#endif
