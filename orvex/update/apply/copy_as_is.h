// Copying a game's new copy beside the installed one as it is: folders and
// files with their modes, links as links, and all of it on the disk before
// anything relies on it.
#ifndef ORVEX_UPDATE_APPLY_COPY_AS_IS_H
#define ORVEX_UPDATE_APPLY_COPY_AS_IS_H

#include <filesystem>
#include <system_error>

namespace orvex {

// Copies everything inside the folder `from` into the existing folder
// `into`: folders and files keep their permission bits (setuid, setgid and
// sticky included), files their bytes, and symbolic links are made again
// with the same target text, never followed. Hard links become separate
// files; anything else (a device, a pipe, a socket) refuses the copy with
// EOPNOTSUPP. Every folder, file and link is made new (a name already at
// `into` refuses the copy with EEXIST, nothing is written through a link)
// and is a write step (file_steps.h), taken in listing order, so a test can
// stop the copy after each. Files are copied on a few threads at once.
//
// On true every file and folder made, and `into` itself, has been flushed
// to the disk. On false `ec` holds the first failure; what was made stays
// for the caller to remove.
bool copy_as_is(const std::filesystem::path& from, const std::filesystem::path& into, std::error_code& ec);

// Copies the regular file `from` (a link to one is followed) to the new
// file `to` with its bytes and permission bits, as one write step, and
// flushes it to the disk. On false `ec` holds why (EOPNOTSUPP for a `from`
// that is no regular file); a file made at `to` stays for the caller.
bool copy_file_as_is(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);

} // namespace orvex

#endif
