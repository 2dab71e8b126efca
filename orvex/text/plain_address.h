// The one shape of address the kit joins into a download: an https address
// on a plain host name, or, where a test run allows it, a file address.
// Catalog sources and release homes both come from outside; each has its
// own name for the test, and both ask this one.
#ifndef ORVEX_TEXT_PLAIN_ADDRESS_H
#define ORVEX_TEXT_PLAIN_ADDRESS_H

#include <cstddef>
#include <string_view>

namespace orvex {

// True for "https://" (lower case) and a host of ASCII letters, digits, '-'
// and '.' up to the first '/' or the end: at least one '.', no "..", not
// beginning with '.' or '-', not ending with '.', at most `longest_host`
// bytes. So a port, a user part, or a '?' or '#' straight after the host
// fails. From byte 8 on every byte must be 0x21 to 0x7E but '\', and the
// whole address may hold no "..".
// With `allow_file`, an address beginning "file:///" passes instead when it
// holds no ".." and every byte from its third slash on is 0x21 to 0x7E but
// '\' ("file:///" alone passes). Without it, such an address fails.
bool is_plain_address(std::string_view address, bool allow_file, std::size_t longest_host);

} // namespace orvex

#endif
