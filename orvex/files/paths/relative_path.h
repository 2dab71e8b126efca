// The canonical form of a relative path inside a folder, and the test that a
// text already has it. Names from outside (archives, SHA256SUMS, manifests,
// lists of files) pass through these before they are joined to a folder, so
// that no name can reach outside it.
#ifndef ORVEX_FILES_PATHS_RELATIVE_PATH_H
#define ORVEX_FILES_PATHS_RELATIVE_PATH_H

#include <string>

namespace orvex {

// The plain form of `text`: every '\' made '/', empty and "." parts dropped,
// the parts joined with single '/'. Refused (""): an empty text, one that
// begins with '/', holds ':', a byte below 0x20 or 0x7F, or a ".." part, or
// one with nothing left. Bytes of 0x80 and above are kept.
// Examples: "a\\b/./c//d" -> "a/b/c/d"; "/a", "a:b", "a/../b", "./" -> "".
std::string plain_relative_path(const std::string& text);

// True when `text` is not empty and is exactly its own plain form: "a/b" is
// plain; "a//b", "./a" and "a\\b" are not.
bool is_plain_relative_path(const std::string& text);

// True when `text` is one plain path element, a file name that can be
// joined to a folder as it is: "kv3.zip" is; "a/b", "a\\b", "..", "." and
// names with control bytes or ':' are not.
bool is_plain_file_name(const std::string& text);

}  // namespace orvex

#endif  // ORVEX_FILES_PATHS_RELATIVE_PATH_H
