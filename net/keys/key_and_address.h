#ifndef NET_KEYS_KEY_AND_ADDRESS_H
#define NET_KEYS_KEY_AND_ADDRESS_H

#include <string>

// The two text tests that every reader of sources and catalogs shares.
namespace upgrades::update {

// True when `text` is a public key: exactly 64 hexadecimal digits, either
// case. Lower-cases the text in place as it checks, so a refused text may be
// lower-cased up to its first bad byte.
bool is_key(std::string* text);

// True when `address` is an https address the launcher may ask: "https://",
// then a host of 1 to 253 letters, digits, '-' and '.' that holds a dot, no
// "..", does not begin with '.' or '-' and does not end with '.' (so no port,
// no user part, no brackets). With `paths_allowed`, what follows the host may
// be any printable ASCII but the backslash, with no ".." anywhere. Without it,
// only a single trailing '/' may follow the host, and it is removed from
// `address`.
bool is_https_address(std::string& address, bool paths_allowed);

} // namespace upgrades::update

#endif
