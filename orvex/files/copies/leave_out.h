// Leave-out rules: files a copy, a manifest or a file check passes over,
// named by their own name and, optionally, by their content's SHA-256.
#ifndef ORVEX_FILES_COPIES_LEAVE_OUT_H
#define ORVEX_FILES_COPIES_LEAVE_OUT_H

#include <functional>
#include <string>
#include <vector>

namespace orvex {

// One rule. `name` is a file's own name (no folder part), compared without
// regard to ASCII letter case; an empty name never matches. `sha256` is empty
// or 64 hexadecimal digits in either case; when set, the file's content must
// have that digest too. A rule names files only, never folders.
struct LeaveOut {
    std::string name;
    std::string sha256;
};

// Gives a file's SHA-256 as hexadecimal text, or "" when it cannot be read.
using DigestSource = std::function<std::string()>;

// True when some rule matches the file with the own name `name`. `digest` is
// asked only when a rule of that name carries a digest and none is known yet
// in this call; a non-empty answer serves the remaining rules, an empty one
// matches no digest rule (the next such rule asks again). `digest` may be
// empty, and then no digest rule matches.
// Example: {{"Thumbs.db", ""}} matches "thumbs.db" and "THUMBS.DB".
bool leave_out_matches(const std::vector<LeaveOut>& rules, const std::string& name,
                       const DigestSource& digest);

}  // namespace orvex

#endif  // ORVEX_FILES_COPIES_LEAVE_OUT_H
