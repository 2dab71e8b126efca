#include "games/run_helper.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_process.h>
#include <SDL3/SDL_timer.h>

#include "net/child_process.h"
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

// Reads what the program has printed, at most `limit` bytes; the number read.
std::size_t read_look(SDL_IOStream* output, LineCutter& lines, std::size_t limit)
{
    if (output == nullptr) {
        return 0;
    }
    char buffer[piece_bytes];
    std::size_t total = 0;
    while (total < limit) {
        const std::size_t got = SDL_ReadIO(output, buffer, std::min(sizeof buffer, limit - total));
        if (got == 0) {
            break;
        }
        lines.feed(buffer, got);
        total += got;
    }
    return total;
}

std::int64_t now_ms()
{
    return static_cast<std::int64_t>(SDL_GetTicks());
}

SDL_Process* start(const std::string& program, const std::vector<std::string>& args)
{
    return create_program_process({.args = orvex::program_and_args(program, args),
                                   .input = SDL_PROCESS_STDIO_APP,
                                   .output = SDL_PROCESS_STDIO_APP,
                                   .errors = SDL_PROCESS_STDIO_INHERITED});
}

} // namespace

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
    LineCutter lines(on_line);
    bool has_deadline = seconds != 0;
    std::int64_t deadline = now_ms() + static_cast<std::int64_t>(seconds) * 1000;
    bool ended = false;
    bool cancel_sent = false;
    std::size_t read_after_end = 0;
    for (;;) {
        if (!ended) {
            ended = wait_process(process, false, &flags.exit_code);
        }
        const std::size_t got = read_look(output, lines, look_bytes);
        const bool more_waiting = got == look_bytes;
        if (ended) {
            read_after_end += got;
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
    return true;
}

} // namespace sdlfe::games
