#include "startup/run_log.h"

#include "orvex/files/io/fd_io.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <poll.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace sdlfe {

namespace {

constexpr std::size_t chunk_size = 4096;

void close_if_open(int& fd)
{
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

} // namespace

struct RunLog::Impl {
    struct Pipe {
        int target = -1;
        int saved = -1;
        int read_end = -1;
        std::thread reader;
    };

    std::FILE* file = nullptr;
    std::mutex mutex;
    Pipe pipes[2];
    // Closing stop_write tells the readers to finish with what their pipe
    // holds now. A child program that inherited standard output may keep a
    // write end open long after the launcher ends; waiting for the end of its
    // output would then never return.
    int stop_read = -1;
    int stop_write = -1;

    void drain(Pipe& pipe)
    {
        char buffer[chunk_size];
        // After the stop, a child that keeps writing could keep the pipe
        // full for ever; 256 chunks cover the largest pipe buffer (1 MiB).
        int chunks_after_stop = 0;
        constexpr int most_chunks_after_stop = 256;
        for (;;) {
            pollfd watched[2] = {{pipe.read_end, POLLIN, 0}, {stop_read, POLLIN, 0}};
            const nfds_t count = stop_read >= 0 ? 2 : 1;
            const int ready = poll(watched, count, -1);
            if (ready < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            // Data waiting in the pipe goes first, so nothing written before
            // the stop is lost.
            if (watched[0].revents == 0) {
                return;
            }
            if (count == 2 && watched[1].revents != 0 && ++chunks_after_stop > most_chunks_after_stop) {
                return;
            }
            const ssize_t got = read(pipe.read_end, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return;
            }
            const std::size_t size = static_cast<std::size_t>(got);
            // On a failure the rest of this chunk is dropped on the terminal
            // side; the log file still gets it.
            if (pipe.saved >= 0) {
                (void)orvex::write_whole(pipe.saved, buffer, size);
            }
            std::lock_guard<std::mutex> lock(mutex);
            std::fwrite(buffer, 1, size, file);
            std::fflush(file);
        }
    }
};

RunLog::RunLog() = default;

RunLog::~RunLog()
{
    if (!impl) {
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // Restoring both streams first means no write end of ours is left when
    // the readers are told to stop.
    for (Impl::Pipe& pipe : impl->pipes) {
        if (pipe.target < 0) {
            continue;
        }
        if (pipe.saved >= 0) {
            dup2(pipe.saved, pipe.target);
        } else {
            close(pipe.target);
        }
    }
    close_if_open(impl->stop_write);
    for (Impl::Pipe& pipe : impl->pipes) {
        if (pipe.target < 0) {
            continue;
        }
        if (pipe.reader.joinable()) {
            pipe.reader.join();
        }
        close_if_open(pipe.read_end);
        close_if_open(pipe.saved);
    }
    close_if_open(impl->stop_read);
    std::fclose(impl->file);
    impl.reset();
}

bool RunLog::open(const std::string& folder, const std::string& base_name)
{
    namespace fs = std::filesystem;
    const fs::path log_path = fs::path(folder) / (base_name + ".log");
    const fs::path old_path = fs::path(folder) / (base_name + ".old.log");
    std::error_code ec;
    if (fs::exists(log_path, ec)) {
        fs::remove(old_path, ec);
        fs::rename(log_path, old_path, ec);
    }
    auto state = std::make_unique<Impl>();
    state->file = std::fopen(log_path.c_str(), "wbe");
    if (state->file == nullptr) {
        return false;
    }
    int stop[2] = {-1, -1};
    if (pipe2(stop, O_CLOEXEC) == 0) {
        state->stop_read = stop[0];
        state->stop_write = stop[1];
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::FILE* const streams[2] = {stdout, stderr};
    for (int which = 0; which < 2; ++which) {
        Impl::Pipe& record = state->pipes[which];
        const int target = which == 0 ? STDOUT_FILENO : STDERR_FILENO;
        // Born close-on-exec, so a child started on another thread meanwhile
        // gets none of them; dup2 gives the stream its own descriptor
        // without the mark, which children do inherit.
        int ends[2] = {-1, -1};
        if (pipe2(ends, O_CLOEXEC) != 0) {
            continue;
        }
        record.target = target;
        record.saved = fcntl(target, F_DUPFD_CLOEXEC, 0);
        record.read_end = ends[0];
        dup2(ends[1], target);
        close(ends[1]);
        std::setvbuf(streams[which], nullptr, _IONBF, 0);
        Impl* owner = state.get();
        record.reader = std::thread([owner, &record] { owner->drain(record); });
    }
    impl = std::move(state);
    path = log_path.string();
    return true;
}

bool run_log_off(const std::string& /*folder*/, const std::string& /*base_name*/)
{
    return false;
}

} // namespace sdlfe
