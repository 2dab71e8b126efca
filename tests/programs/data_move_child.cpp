// Runs one data move and kills itself (SIGKILL) at the n-th call that
// changes the disk, so a test can check what every such moment leaves
// behind. The calls are caught by defining the C library's functions here:
// the program's own definitions come first when any library looks them up.
// A write or a file copy that is hit does half its bytes first, so the kill
// also falls in the middle of a file.
//
//   data_move_child FROM TO USUAL N
//
// Exit 0 when the move finished, 1 when it failed (the reason on standard
// output). When KV3_TEST_KILL_NOTE names a file, the call that was hit is
// noted there first.
#include "orvex/data/data_move.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

long countdown = 0;

template <typename Function>
Function* real(const char* name)
{
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

// True when this call is the one to die at.
bool hit()
{
    return countdown > 0 && --countdown == 0;
}

void note(const std::string& text)
{
    const char* file = std::getenv("KV3_TEST_KILL_NOTE");
    if (file == nullptr) {
        return;
    }
    static auto* real_write = real<ssize_t(int, const void*, size_t)>("write");
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        const std::string line = text + "\n";
        real_write(fd, line.data(), line.size());
        ::close(fd);
    }
}

[[noreturn]] void die(const std::string& text)
{
    note(text);
    ::kill(::getpid(), SIGKILL);
    ::_exit(99);
}

std::string fd_name(int fd)
{
    char link[64] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096] = {};
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "?";
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t count)
{
    static auto* next = real<ssize_t(int, const void*, size_t)>("write");
    if (hit()) {
        next(fd, data, count / 2);
        die("write " + fd_name(fd));
    }
    return next(fd, data, count);
}

ssize_t writev(int fd, const struct iovec* parts, int count)
{
    static auto* next = real<ssize_t(int, const struct iovec*, int)>("writev");
    if (hit()) {
        if (count > 0) {
            static auto* plain = real<ssize_t(int, const void*, size_t)>("write");
            plain(fd, parts[0].iov_base, parts[0].iov_len / 2);
        }
        die("writev " + fd_name(fd));
    }
    return next(fd, parts, count);
}

ssize_t sendfile(int out, int in, off_t* offset, size_t count)
{
    static auto* next = real<ssize_t(int, int, off_t*, size_t)>("sendfile");
    if (hit()) {
        next(out, in, offset, count / 2);
        die("sendfile " + fd_name(out));
    }
    return next(out, in, offset, count);
}

ssize_t sendfile64(int out, int in, off64_t* offset, size_t count)
{
    static auto* next = real<ssize_t(int, int, off64_t*, size_t)>("sendfile64");
    if (hit()) {
        next(out, in, offset, count / 2);
        die("sendfile " + fd_name(out));
    }
    return next(out, in, offset, count);
}

ssize_t copy_file_range(int in, off64_t* in_offset, int out, off64_t* out_offset, size_t count, unsigned flags)
{
    static auto* next = real<ssize_t(int, off64_t*, int, off64_t*, size_t, unsigned)>("copy_file_range");
    if (hit()) {
        next(in, in_offset, out, out_offset, count / 2, flags);
        die("copy_file_range " + fd_name(out));
    }
    return next(in, in_offset, out, out_offset, count, flags);
}

int rename(const char* from, const char* to)
{
    static auto* next = real<int(const char*, const char*)>("rename");
    if (hit()) {
        die(std::string("rename ") + from + " " + to);
    }
    return next(from, to);
}

int unlink(const char* path)
{
    static auto* next = real<int(const char*)>("unlink");
    if (hit()) {
        die(std::string("unlink ") + path);
    }
    return next(path);
}

int rmdir(const char* path)
{
    static auto* next = real<int(const char*)>("rmdir");
    if (hit()) {
        die(std::string("rmdir ") + path);
    }
    return next(path);
}

int remove(const char* path)
{
    static auto* next = real<int(const char*)>("remove");
    if (hit()) {
        die(std::string("remove ") + path);
    }
    return next(path);
}

int mkdir(const char* path, mode_t mode)
{
    static auto* next = real<int(const char*, mode_t)>("mkdir");
    if (hit()) {
        die(std::string("mkdir ") + path);
    }
    return next(path, mode);
}

} // extern "C"

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: data_move_child FROM TO USUAL N\n");
        return 2;
    }
    orvex::DataGame game;
    game.name = "Korvath 3";
    game.config_files = {"kv3.cfg"};
    game.log_prefix = "kv3: ";
    countdown = std::atol(argv[4]);
    const orvex::DataMoveResult result = orvex::move_data_folder(argv[1], argv[2], argv[3], game, {});
    countdown = 0;
    if (!result.moved) {
        std::printf("%s\n", result.message.c_str());
        return 1;
    }
    return 0;
}
