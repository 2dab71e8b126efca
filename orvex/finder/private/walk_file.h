// For the file finder and its tests only.
#ifndef ORVEX_FINDER_PRIVATE_WALK_FILE_H
#define ORVEX_FINDER_PRIVATE_WALK_FILE_H

#include <vector>

namespace orvex {

// Appends the bytes of the file at `path` to `out`, read in pieces of 65,536
// bytes while `out` holds at most `limit` bytes: a file of at most `limit`
// bytes (out empty at first) arrives whole, a larger one cut after more
// than `limit` (by at most one piece), so its size shows from the count
// without the whole file being read. Nothing tells a failure: a file that
// does not open (or is no regular file, such as a FIFO, which is never
// waited on) leaves `out` as it was, and a failed read ends like the end of
// the file. Not the whole-file reader of orvex/files/io/whole_file.h, which
// tells a failure from an empty file and has no limit.
// Example: limit 100 on a 1 MiB file gives its first 65,536 bytes.
void read_whole_file(const char* path, unsigned long limit, std::vector<unsigned char>& out);

} // namespace orvex

#endif
