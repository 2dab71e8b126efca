#include "orvex/files/io/early_writeback.h"

#include <fcntl.h>

#include <utility>

namespace orvex {

namespace {

// Enough to keep the calls few, small enough that little is left at the end.
constexpr std::uint64_t kStepBytes = 8 * 1024 * 1024;

} // namespace

EarlyWriteback::EarlyWriteback(std::string path) : path_(std::move(path)) {}

void EarlyWriteback::grown_to(std::uint64_t size)
{
    if (size < started_to_) {
        // Started over by its writer: a new file, maybe under the same name.
        file_.reset();
        started_to_ = 0;
    }
    if (size - started_to_ < kStepBytes) {
        return;
    }
    if (!file_) {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
        if (fd < 0) {
            return;
        }
        file_.emplace(fd);
    }
    ::sync_file_range(file_->get(), static_cast<off64_t>(started_to_), static_cast<off64_t>(size - started_to_),
                      SYNC_FILE_RANGE_WRITE);
    started_to_ = size;
}

} // namespace orvex
