#ifndef ORVEX_FILES_IO_EARLY_WRITEBACK_H
#define ORVEX_FILES_IO_EARLY_WRITEBACK_H

#include <cstdint>
#include <optional>
#include <string>

#include "orvex/files/io/file_handle.h"

namespace orvex {

// Starts the writing out of a file that another process is filling, while
// it grows, so that the flush before it is put in place (which a kept file
// needs to survive a crash) finds little left to do: a large download is
// then on the disk about when the last byte came, not seconds later. Only
// starts the writes and never waits for them; any failure just leaves the
// work to the flush.
class EarlyWriteback {
public:
    explicit EarlyWriteback(std::string path);

    // The file has reached `size` bytes: starts writing out what came since
    // the last call once that is a few MiB.
    void grown_to(std::uint64_t size);

private:
    std::string path_;
    std::optional<FileHandle> file_;
    std::uint64_t started_to_ = 0;
};

} // namespace orvex

#endif
