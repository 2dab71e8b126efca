#ifndef ORVEX_FILES_IO_FD_IO_H
#define ORVEX_FILES_IO_FD_IO_H

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace orvex {

// read(2) that retries when a signal interrupts it: the bytes read, 0 at
// the end, -1 only for a real error.
ssize_t read_retrying(int fd, void* into, std::size_t size);

// Writes all of `data`, going on after short writes and signals; false when
// a write fails or writes nothing (a full disk).
bool write_whole(int fd, const void* data, std::size_t size);

// Moves up to `room` bytes from `in` to `out`, where the file systems allow
// it inside the kernel (as cp does; on a busy disk copying through this
// process costs several times as long), else through `buffer` (of `room`
// bytes), for good once the kernel declines (`in_kernel` then turns false).
// `done` is what this file gave so far. The bytes moved, 0 at the end of
// `in`, -1 on an error (errno says which).
ssize_t copy_block(int in, int out, unsigned char* buffer, std::size_t room, std::uint64_t done, bool& in_kernel);

} // namespace orvex

#endif
