#ifndef TESTS_SUPPORT_HOSTILE_ARCHIVE_H
#define TESTS_SUPPORT_HOSTILE_ARCHIVE_H

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kv3test {

// Archives whose entries try to reach outside the folder they are unpacked
// into. Each but the every_ kinds begins with the harmless file "ok.txt"
// (content "ok\n"); the hostile files hold "escaped\n".
enum class Hostile {
    dot_dot,         // "../escaped.txt", "sub/../../escaped-deep.txt"
    absolute,        // `aim` + "/escaped.txt", `aim` an absolute folder
    backslash,       // the dot_dot names with '\' between their parts
    link_then_file,  // a symbolic link "link" to `aim`, then "link/escaped.txt"
    hard_link,       // a hard link "stolen" to `aim` (a tar only)
    drive,           // "C:escaped.txt"
    dot_part,        // "sub/./escaped.txt"
    empty_part,      // "sub//escaped.txt"
    link_then_same,  // a symbolic link "link" to `aim`, then a file "link"
    fifo,            // a FIFO "pipe" (a zip only)
    every_dot_dot,   // "../ok.txt", "../sub/escaped.txt": one top folder, ".."
    every_absolute,  // `aim` + "/ok.txt", `aim` + "/sub/escaped.txt": one top folder, the root
};

// The first five kinds, which every archive reader is tested against; the
// others matter to what unpacks a game's package.
const std::vector<Hostile>& hostile_kinds();

// Writes the archive at `out`: a zip when its name ends in ".zip", else a
// tar. Gives false (and the test fails) when it could not be made.
bool make_hostile_archive(Hostile kind, const std::filesystem::path& out, const std::string& aim);

// The same for several archives at once (one start of Python for all).
bool make_hostile_archives(const std::vector<std::pair<Hostile, std::filesystem::path>>& archives,
                           const std::string& aim);

// The entry names in archive order, as the archive holds them.
std::vector<std::string> hostile_entry_names(Hostile kind, const std::string& aim);

} // namespace kv3test

#endif
