// Replacing a small file that matters (a record, a config, a pointer) so that
// a reader, a crash or a full disk never sees it half written.
#ifndef ORVEX_FILES_IO_FILE_TEXT_H
#define ORVEX_FILES_IO_FILE_TEXT_H

#include <string>
#include <string_view>

namespace orvex {

// Writes `text` into `path` + `temp_suffix` (made new, never through a link,
// with the mode of the file it replaces or 0644) and puts it in place with
// rename_part_into_place. A temporary file left by an earlier crash is
// replaced. On false `path` is as it was, no temporary file stays, and
// `failed` (when not null) names what could not be written: the temporary
// file, or `path` when the rename failed.
bool replace_file_text(const std::string& path, std::string_view text, const std::string& temp_suffix = ".part",
                       std::string* failed = nullptr);

// Writes `text` into `path` + `temp_suffix` as replace_file_text does and
// leaves the finished temporary file for the caller to put in place
// (put_part_text), so that several files can be written whole before the
// first of them replaces anything. On false no temporary file stays and
// `failed` (when not null) names it.
bool write_part_text(const std::string& path, std::string_view text, const std::string& temp_suffix = ".part",
                     std::string* failed = nullptr);

// Puts `path` + `temp_suffix`, finished by write_part_text, in the place of
// `path` in one step. On false (errno says why) the temporary file is
// removed and `path` is as it was.
bool put_part_text(const std::string& path, const std::string& temp_suffix = ".part");

// Writes a small text file whole (a mark, a note) through "<path>.part", as
// replace_file_text does: a link planted under either name is never
// followed, and after a crash the file is the old one or the new one. The
// folder must exist. False when the file could not be written or put in
// place; `path` is then as it was.
bool write_text_file(const std::string& path, std::string_view text);

} // namespace orvex

#endif
