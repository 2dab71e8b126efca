// What each original source of a game provides, file by file, and the
// record that names the source a folder of installed original files came
// from ("rewrought-source.txt"), so that another game of the family can find
// a copy of the same source.
#ifndef ORVEX_SHARED_ORIGINAL_H
#define ORVEX_SHARED_ORIGINAL_H

#include <cstdint>
#include <string>
#include <vector>

namespace orvex {

inline constexpr const char* kSourceRecordName = "rewrought-source.txt";

// One file of a source.
struct SourceFile {
    std::string path;        // plain relative path under the installed files' top
    std::string sha256;      // SHA-256 text
    std::uint64_t size = 0;  // bytes
};

// The files one original source provides, in list order.
struct SourceFiles {
    std::string sha256;  // the SHA-256 that names the source
    std::string name;    // for the player and the record; may be empty or hold spaces
    std::vector<SourceFile> files;
};

// Reads a sources list: lines of "source <sha256> <name>", each followed by
// one or more "<sha256> <size> <path>" lines; empty lines and lines
// beginning with '#' are skipped, and CR LF reads like LF. Sizes are 1 to 15
// digits; the name and the path are kept exactly, spaces included. True with
// `sources` replaced by what was read; false with `sources` as it was and
// `error` saying what is wrong, as "line <n>: ..." (every line counted) or
// "no source" / "the last source lists no files".
bool read_source_files(const std::string& text, std::vector<SourceFiles>& sources, std::string& error);

// Exactly 64 characters of "0"-"9" and "a"-"f"; capitals do not count.
bool is_sha256_text(const std::string& text);

// The whole content of a small text file (a mark, a record), byte for byte.
// Empty when it cannot be opened, is no regular file (a FIFO is never waited
// on) or is larger than 1 MiB.
std::string read_file_text(const std::string& path);

// Writes `folder`'s source record: the source's SHA-256 and name, the time
// in UTC and, when `copied_from` is not empty, the folder the files were
// copied from. It replaces an earlier record in one step; the folder must
// exist. A value holding a line feed or another control byte is refused, so
// that no name can add a line. On false `error` is "the source record could
// not be written" and an earlier record is as it was.
bool write_source_record(const std::string& folder, const std::string& sha256, const std::string& name,
                         const std::string& copied_from, std::string& error);

// The SHA-256 the folder's source record names, lower-cased; empty when there
// is no record, it is a symbolic link, or its first "sha256=" line holds no
// SHA-256.
std::string source_record_sha256(const std::string& folder);

} // namespace orvex

#endif
