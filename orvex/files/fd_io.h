#ifndef ORVEX_FILES_FD_IO_H
#define ORVEX_FILES_FD_IO_H

#include <cstddef>
#include <sys/types.h>

namespace orvex {

// read(2) that retries when a signal interrupts it: the bytes read, 0 at
// the end, -1 only for a real error.
ssize_t read_retrying(int fd, void* into, std::size_t size);

// Writes all of `data`, going on after short writes and signals; false when
// a write fails or writes nothing (a full disk).
bool write_whole(int fd, const void* data, std::size_t size);

} // namespace orvex

#endif
