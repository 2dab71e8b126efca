// The last lines of a game's log, for the run log after a crash.
#include "screens/play/log_tail.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sdlfe {

namespace {

// Only this much of the file's end is read, however large the log.
constexpr off_t window = 65536;

// Reads `bytes` from `offset` on, retrying after signals; a file that
// shrank meanwhile gives what is there.
std::string read_at(int fd, off_t offset, std::size_t bytes)
{
    std::string data(bytes, '\0');
    std::size_t got = 0;
    while (got < bytes) {
        const ssize_t n = ::pread(fd, data.data() + got, bytes - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    data.resize(got);
    return data;
}

// The window's text, and whether it begins inside a line. For a larger
// file one byte more is read: the byte before the window says whether the
// window's first line is whole.
std::string read_end(const std::string& path, bool& cut)
{
    cut = false;
    // Non-blocking, so a pipe under that name cannot hold the caller up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return {};
    }
    std::string data;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        cut = info.st_size > window;
        const off_t from = cut ? info.st_size - window - 1 : 0;
        data = read_at(fd, from, static_cast<std::size_t>(info.st_size - from));
    }
    ::close(fd);
    return data;
}

} // namespace

std::vector<std::string> log_tail(const std::string& path, int count)
{
    if (count <= 0) {
        return {};
    }
    bool cut = false;
    const std::string data = read_end(path, cut);
    std::string_view rest = data;
    if (cut) {
        // The piece before the first line end is the byte before the window
        // and what of a line the window caught, never a whole line.
        const std::size_t end = rest.find('\n');
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    std::vector<std::string_view> lines;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t last = line.find_last_not_of(" \t\r");
        if (last != std::string_view::npos) {
            lines.push_back(line.substr(0, last + 1));
        }
    }
    const std::size_t keep = std::min(lines.size(), static_cast<std::size_t>(count));
    std::vector<std::string> tail;
    tail.reserve(keep);
    for (std::size_t i = lines.size() - keep; i < lines.size(); ++i) {
        tail.emplace_back(lines[i]);
    }
    return tail;
}

} // namespace sdlfe
