#ifndef ORVEX_CHECKS_SIGNATURE_H
#define ORVEX_CHECKS_SIGNATURE_H

#include <array>
#include <string>
#include <vector>

namespace orvex {

// Which of `keys` signed `text` with Ed25519. `signature_file` is the text of
// the companion ".sig" file: at most 4096 bytes of lines, where each line that
// is exactly 128 hexadecimal digits after trimming white space is a signature
// of the whole text and every other line is ignored. Lines are tried in file
// order, keys in list order; the first pair that verifies wins, and its key is
// returned exactly as written in `keys`. Empty when nothing verifies (a file
// too long, no signature line, an empty list, keys that are not keys).
// `text` is taken byte for byte: no change of line ends or white space.
std::string signing_key(const std::string& text, const std::string& signature_file,
                        const std::vector<std::string>& keys);

// Decodes a public key written as exactly 64 hexadecimal digits (either case).
// False when the text is not a key; `out` is not to be used then.
bool parse_key(const std::string& text, std::array<unsigned char, 32>& out);

} // namespace orvex

#endif
