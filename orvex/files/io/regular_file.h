// Opening a file that came from outside (a picked path, a name in a sheet,
// a file of a listed folder) for reading, so that whatever stands there
// instead cannot stall or mislead the reader.
#ifndef ORVEX_FILES_IO_REGULAR_FILE_H
#define ORVEX_FILES_IO_REGULAR_FILE_H

#include <cstdio>
#include <string>

namespace orvex {

// A descriptor open for reading (close-on-exec) on the regular file at
// `path`, links followed; -1 when it cannot be opened or is anything else.
// Nothing waits: a FIFO is opened without blocking (it would wait for a
// writer for ever) and then refused, as is a device or a folder. A
// terminal never becomes the process's controlling one.
int open_regular_file(const std::string& path);

// The same as a stream for binary reading, owned by the caller (fclose);
// null when open_regular_file gives -1.
std::FILE* open_regular_stream(const std::string& path);

} // namespace orvex

#endif
