#ifndef TESTS_SUPPORT_RAW_SECTORS_H
#define TESTS_SUPPORT_RAW_SECTORS_H

#include <string>

namespace kv3test {

// A disc image of 2048-byte sectors wrapped as a raw CD image of 2352-byte
// sectors, as a BIN file holds it: the sync pattern, the sector's address
// and mode, then for `mode` 1 the data at byte 16, for `mode` 2 (Form 1) an
// 8-byte subheader and the data at byte 24. The error-correction bytes are
// left zero. A short last sector is padded with zeros.
std::string raw_sectors(const std::string& cooked, int mode);

} // namespace kv3test

#endif
