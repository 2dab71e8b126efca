#include "games/programs/run_helper.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_process.h>
#include <SDL3/SDL_timer.h>

#include "orvex/process/child_output.h"
#include "net/process/child_process.h"
#include "orvex/process/child_input.h"

namespace sdlfe::games {

namespace {

constexpr std::size_t piece_bytes = 4096;
// One look reads at most this much, so a program that floods its output
// cannot keep the loop from its cancel, end and deadline tests.
constexpr std::size_t look_bytes = 16 * piece_bytes;
// Once the program has ended, what is still in the pipe is read up to this
// much more; past it, something it left behind is still writing.
constexpr std::size_t after_end_bytes = std::size_t{1} << 20;
constexpr std::size_t longest_line = 65536;
constexpr Uint32 look_ms = 20;

// Cuts the output into lines: each newline hands the line on; bytes past the
// first 65,536 of a line are dropped up to its newline.
class LineCutter {
public:
    explicit LineCutter(const std::function<void(const std::string&)>& on_line) : on_line_(on_line) {}

    void feed(const char* data, std::size_t size)
    {
        while (size > 0) {
            const auto* found = static_cast<const char*>(std::memchr(data, '\n', size));
            const std::size_t run = found == nullptr ? size : static_cast<std::size_t>(found - data);
            if (line_.size() < longest_line) {
                line_.append(data, std::min(run, longest_line - line_.size()));
            }
            if (found == nullptr) {
                return;
            }
            if (on_line_) {
                on_line_(line_);
            }
            line_.clear();
            data += run + 1;
            size -= run + 1;
        }
    }

private:
    const std::function<void(const std::string&)>& on_line_;
    std::string line_;
};

// What the program writes on its standard error goes on to the launcher's,
// and so into the run log, but only so much of it: the first
// errors_head_bytes as they come, then only the last errors_tail_bytes, at
// the end, after a line that says how much was left out.
class ErrorsToLog {
public:
    explicit ErrorsToLog(const std::string& program) : program_(program) {}
    ErrorsToLog(const ErrorsToLog&) = delete;
    ErrorsToLog& operator=(const ErrorsToLog&) = delete;

    void feed(const char* data, std::size_t size)
    {
        const std::size_t live = std::min(size, errors_head_bytes - passed_);
        if (live > 0) {
            std::fwrite(data, 1, live, stderr);
            passed_ += live;
        }
        if (size > live) {
            rest_.add(data + live, size - live);
        }
    }

    // Once the program has ended: what was kept of the rest.
    void finish()
    {
        const std::string rest = rest_.text();
        if (rest_.left_out() > 0) {
            std::printf("kv3: launcher: games: %s wrote more on its error output than the log takes: %llu bytes "
                        "left out\n",
                        program_.c_str(), static_cast<unsigned long long>(rest_.left_out()));
            std::fflush(stdout);
        }
        std::fwrite(rest.data(), 1, rest.size(), stderr);
    }

private:
    static constexpr std::size_t errors_head_bytes = std::size_t{256} << 10;
    static constexpr std::size_t errors_tail_bytes = std::size_t{16} << 10;
    const std::string& program_;
    std::size_t passed_ = 0;
    orvex::ChildOutput rest_{0, errors_tail_bytes};
};

// Reads what the program has printed on a stream, at most `limit` bytes,
// handing each piece to `take`; the number read.
template <typename Take>
std::size_t read_look(SDL_IOStream* stream, Take&& take, std::size_t limit)
{
    if (stream == nullptr) {
        return 0;
    }
    char buffer[piece_bytes];
    std::size_t total = 0;
    while (total < limit) {
        const std::size_t got = SDL_ReadIO(stream, buffer, std::min(sizeof buffer, limit - total));
        if (got == 0) {
            break;
        }
        take(buffer, got);
        total += got;
    }
    return total;
}

SDL_Process* start(const std::string& program, const std::vector<std::string>& args)
{
    return create_program_process({.args = orvex::program_and_args(program, args),
                                   .input = SDL_PROCESS_STDIO_APP,
                                   .output = SDL_PROCESS_STDIO_APP,
                                   .errors = SDL_PROCESS_STDIO_APP});
}

} // namespace

std::int64_t now_ms()
{
    return static_cast<std::int64_t>(SDL_GetTicks());
}

std::atomic<std::int64_t> cancel_grace_ms{30000};

bool run_helper(const std::string& program, const std::vector<std::string>& args, int seconds,
                const std::function<void(const std::string&)>& on_line, const std::function<bool()>& keep_going,
                RunFlags& flags)
{
    if (program.empty()) {
        SDL_SetError("no program");
        return false;
    }
    SDL_Process* process = start(program, args);
    if (process == nullptr) {
        return false;
    }
    SDL_IOStream* output = SDL_GetProcessOutput(process);
    auto* errors = static_cast<SDL_IOStream*>(
        SDL_GetPointerProperty(SDL_GetProcessProperties(process), SDL_PROP_PROCESS_STDERR_POINTER, nullptr));
    LineCutter lines(on_line);
    ErrorsToLog to_log(program);
    const auto take_line_bytes = [&lines](const char* data, std::size_t size) { lines.feed(data, size); };
    const auto take_error_bytes = [&to_log](const char* data, std::size_t size) { to_log.feed(data, size); };
    bool has_deadline = seconds != 0;
    std::int64_t deadline = now_ms() + static_cast<std::int64_t>(seconds) * 1000;
    bool ended = false;
    bool cancel_sent = false;
    std::size_t read_after_end = 0;
    for (;;) {
        if (!ended) {
            ended = wait_process(process, false, &flags.exit_code);
        }
        const std::size_t got = read_look(output, take_line_bytes, look_bytes);
        const std::size_t got_errors = read_look(errors, take_error_bytes, look_bytes);
        const bool more_waiting = got == look_bytes || got_errors == look_bytes;
        if (ended) {
            read_after_end += got + got_errors;
            if (!more_waiting || read_after_end >= after_end_bytes) {
                break;
            }
            continue;
        }
        if (!keep_going() && !cancel_sent) {
            cancel_sent = true;
            flags.cancelled = true;
            // A program that already closed its input is ending anyway: the
            // grace below still applies, and the write raises no SIGPIPE.
            orvex::write_child_input(SDL_GetProcessInput(process), "cancel\n");
            has_deadline = true;
            deadline = now_ms() + cancel_grace_ms.load();
        }
        if (has_deadline && now_ms() >= deadline) {
            flags.killed = true;
            SDL_KillProcess(process, true);
            wait_process(process, true, &flags.exit_code);
            break;
        }
        if (!more_waiting) {
            SDL_Delay(look_ms);
        }
    }
    SDL_DestroyProcess(process);
    to_log.finish();
    return true;
}

} // namespace sdlfe::games
