// What each original source of a game provides, file by file, and the
// record that names the source a folder of installed original files came
// from ("rewrought-source.txt"); and the shared copy, which fills a game's
// install folder from another family game's copy of the same source instead
// of asking the player for the source again.
#ifndef ORVEX_ORIGINALS_SHARED_ORIGINAL_H
#define ORVEX_ORIGINALS_SHARED_ORIGINAL_H

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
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

// The most bytes read_file_text reads: marks and records are a few lines,
// and anything larger is not one of them.
inline constexpr std::size_t kMostFileTextBytes = 1024 * 1024;

// The whole content of a small text file (a mark, a record), byte for byte.
// Empty when it cannot be opened, is no regular file (a FIFO is never waited
// on) or is larger than kMostFileTextBytes.
std::string read_file_text(const std::string& path);

// The same reading, for a caller that must tell a file it could not read
// from an empty one: true with `text` the whole content (empty for an empty
// file); false with `text` empty when the file cannot be opened, is no
// regular file (a FIFO is never waited on, a device never read), is larger
// than 1 MiB or fails part way.
bool read_file_text(const std::string& path, std::string& text);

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

// The in-progress mark of a shared copy: a folder holding it is an
// unfinished copy whose contents may be thrown away.
inline constexpr const char* kSharedCopyMarkName = "orvex-shared-copy.txt";

// What a shared copy came to.
struct SharedCopyResult {
    bool done = false;        // the copied files are in place in the install folder
    bool cancelled = false;   // the progress function asked to stop
    std::string copied_from;  // the other game's "install" folder, when done
    std::string sha256;       // the source's SHA-256 from that folder's record, when done
    // Why nothing was copied: "cancelled", "the install folder already holds
    // files", or the problems met, joined with "; ". Empty when done, and
    // when no other game's copy was found.
    std::string message;
};

// (fraction of all bytes done, 0 to 1; the relative path of the file being
// copied); false asks to stop.
using SharedCopyProgress = std::function<bool(double fraction, const std::string& path)>;

// Tests a filled stage as a copy the game reads; false with the text to
// report in `error`.
using StageCheck = std::function<bool(const std::string& stage, std::string& error)>;

// Fills `install_folder` from another family game's copy of one of
// `sources`: finds the copies (find_shared_copies), and tries each in turn,
// copying and checking every listed file into a stage marked as an
// unfinished shared copy, then putting the stage in place (put_in_place.h).
// On success the folder also gets its manifest and a source record naming
// the folder copied from. An interrupted earlier copy is cleared first; an
// install folder holding anything else is refused. `check_stage`,
// `progress` and `extra_folders` may be empty.
SharedCopyResult shared_copy_files(const std::vector<SourceFiles>& sources, const std::string& game_key,
                                   const std::string& install_folder, const std::vector<std::string>& own_places,
                                   const StageCheck& check_stage, const SharedCopyProgress& progress,
                                   const std::vector<std::string>& extra_folders);

// The "install" folders of other games that hold a copy of a wanted source
// (by the SHA-256 of their source record), in the order found: game folders
// of the recorded family folder and of the default one (whose
// "rewrought-game-folder.txt" must name another game), then those of the
// folder holding the family root record and of `extra_folders` (no mark
// needed). Folders that are one of `own_places` are left out, and a folder
// reached twice is listed once.
std::vector<std::string> find_shared_copies(const std::string& game_key, const std::vector<std::string>& wanted,
                                            const std::vector<std::string>& own_places,
                                            const std::vector<std::string>& extra_folders);

// A search for other games' copies under way.
struct SharedSearch {
    std::string game_key;
    std::vector<std::string> wanted;      // SHA-256 texts of the accepted sources
    std::vector<std::string> own_places;  // the game's own folders, never used
    std::vector<std::string> found;       // "install" folders found so far
};

// Takes each real subfolder of `folder` (in byte order of the names) as a
// game folder, and adds its "install" folder to `search.found` when that
// holds a wanted source's copy. With `need_mark`, a game folder counts only
// when its mark names another game.
void scan_for_shared_source(SharedSearch& search, const std::string& folder, bool need_mark);

// Copies `file` from `from_folder` into `to_folder` (under its relative
// path, folders made as needed), checking its size and SHA-256 while it is
// written, in one pass with one 1 MiB buffer. No path part on either side is
// followed through a link, so nothing outside the two folders is read or
// written. Adds the bytes copied to `bytes_done` and reports them against
// `total_bytes` after every piece. On false `error` is the file's path
// followed by what is wrong (" is missing", " is not a plain file", " could
// not be read", " could not be written", " is larger than listed", " does
// not match its SHA-256", " has N bytes, not M"), or "cancelled" with
// `cancelled` set. The copy is left as it is on failure.
bool check_copied_files(const std::string& from_folder, const std::string& to_folder, const SourceFile& file,
                        std::uint64_t& bytes_done, std::uint64_t total_bytes, const SharedCopyProgress& progress,
                        bool& cancelled, std::string& error);

// Makes `folder` an empty folder holding only the in-progress mark, clearing
// a leftover unfinished copy first. On false `error` is the folder's text
// followed by " is a link", " is in the way", " holds files of someone
// else's", " could not be cleared", " could not be made" or " could not be
// marked".
bool mark_shared_copy(const std::string& folder, std::string& error);

} // namespace orvex

#endif
