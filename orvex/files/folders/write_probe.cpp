#include "orvex/files/folders/write_probe.h"

#include "orvex/files/io/fd_io.h"
#include "orvex/files/paths/path_kind.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace orvex {

namespace fs = std::filesystem;

namespace {

std::atomic<unsigned> probe_counter{0};

// Attempts at a free name before giving up; a name is only taken when a file
// of exactly that name was left by another probe of this process id.
constexpr int name_attempts = 64;

} // namespace

bool write_probe_file(const fs::path& folder, const std::string& name_start, std::string_view content)
{
    const std::string start = name_start + "." + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < name_attempts; ++attempt) {
        const fs::path probe = folder / (start + std::to_string(probe_counter.fetch_add(1)));
        // O_EXCL refuses any name that is already there, a link included.
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        const bool written = write_whole(fd, content.data(), content.size());
        const bool closed = ::close(fd) == 0;
        ::unlink(probe.c_str());
        return written && closed;
    }
    return false;
}

bool write_probe(const fs::path& folder)
{
    std::error_code ec;
    if (!fs::is_directory(fs::status(folder, ec))) {
        return false;
    }
    return write_probe_file(folder, ".orvex-write-probe", {});
}

bool can_write_at(const std::string& folder)
{
    if (folder.empty()) {
        return false;
    }
    fs::path current(folder);
    for (;;) {
        if (path_exists(current)) {
            return write_probe(current);
        }
        fs::path parent = current.parent_path();
        if (parent.empty() || parent == current) {
            return false;
        }
        current = std::move(parent);
    }
}

} // namespace orvex
