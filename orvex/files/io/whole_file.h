#ifndef ORVEX_FILES_IO_WHOLE_FILE_H
#define ORVEX_FILES_IO_WHOLE_FILE_H

#include <cstddef>
#include <string>
#include <system_error>

namespace orvex {

// Reads the whole file into *text (replacing what it held). False when it
// does not open (*opened false, when asked) or a read fails part way (a
// folder of that name, a device fault); errno then says why. A file that
// cannot be read is never taken for an empty one.
bool read_whole_file(const std::string& path, std::string* text, bool* opened = nullptr);

// The whole content of a regular file of at most `most_bytes`, read without
// blocking (a FIFO or a device planted under the name is not waited on).
// False, with `text` empty, when it does not open, is not a regular file, is
// larger (or grows larger while read) or a read fails; an empty file gives
// true.
bool read_bounded_file(const std::string& path, std::size_t most_bytes, std::string& text);
// The same, where an unreadable file and an empty one need not be told apart.
std::string read_bounded_file(const std::string& path, std::size_t most_bytes);

// Puts a finished "<name>.part" in the place of the file it replaces: its
// content is flushed to the disk, it is renamed over the target in one step
// and the folder is flushed, so after a crash the target is the old file or
// the new one, whole. False with `error` set when the flush or the rename
// failed; the target is then untouched and the part left for the caller.
bool rename_part_into_place(const std::string& part, const std::string& target, std::error_code& error);

} // namespace orvex

#endif
