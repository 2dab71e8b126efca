#ifndef ORVEX_FILES_COPIES_FREE_SPACE_H
#define ORVEX_FILES_COPIES_FREE_SPACE_H

#include <cstdint>
#include <string>

namespace orvex {

// The bytes kept free on a drive beyond what a write needs: 64 MiB unless a
// program built on the kit changes it.
std::uint64_t& free_space_margin();

// True when the drive of `folder` has room for `bytes` plus the margin, or
// when its space cannot be asked, or `bytes` is 2^63 or more. On false the
// bytes needed (margin included) and the bytes free are stored through the
// pointers that are not null; on true they are left alone.
bool has_room(const std::string& folder, std::uint64_t bytes, std::uint64_t* needed, std::uint64_t* available);

} // namespace orvex

#endif
