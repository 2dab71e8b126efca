// The text form of GNU sha256sum: one file a line, its SHA-256, two
// characters, its name. Release SHA256SUMS files and folder manifests share it.
#ifndef ORVEX_CHECKS_SUMS_FORMAT_H
#define ORVEX_CHECKS_SUMS_FORMAT_H

#include <string>
#include <string_view>
#include <vector>

namespace orvex {

// One accepted line: the digest in lowercase and the name as written.
struct SumsEntry {
    std::string sha256;
    std::string name;
};

// Reads `text` into `entries` (emptied first). A line ends at a line feed,
// one carriage return before it is cut, and blank lines are skipped. A line
// is 64 hexadecimal digits (either case), a space, a space or '*', then a
// plain relative name (see is_plain_relative_path). One bad line refuses the
// whole text: the answer is false and `entries` is left empty. An empty text
// is accepted and gives no entries.
bool read_sums(const std::string& text, std::vector<SumsEntry>* entries);

// The 64 hexadecimal digits (either case) that begin a sha256sum line, in
// lower case, into `digest`. False, `digest` unchanged, when the line is
// shorter or any of them is no hexadecimal digit.
bool read_line_digest(std::string_view line, std::string* digest);

// The lower-case SHA-256 that a SHA256SUMS text lists for `file_name`, or
// "" when no line names it. Unlike read_sums this looks up one name and
// passes over every line it cannot use. A line counts when it is at least 66
// bytes (one carriage return at its end cut), begins with 64 hexadecimal
// digits (either case) and a space; its name is the rest, less one leading
// ' ' or '*' (the text and binary marks of sha256sum), compared exactly. The
// first such line wins. "<hash>  a.zip", "<HASH> *a.zip" and "<hash> a.zip"
// all name a.zip; "<hash>\ta.zip" names nothing.
std::string sha256_in_sums(std::string_view text, std::string_view file_name);

// The part of a relative path after its last '/', or the whole text when it
// has none: "a/b/c.txt" -> "c.txt", "c.txt" -> "c.txt".
std::string base_name(const std::string& path);

}  // namespace orvex

#endif  // ORVEX_CHECKS_SUMS_FORMAT_H
