/*
 * Runs a child program, keeps a bounded copy of what it prints, and returns its exit code. Watched
 * hides whether the child came from SDL's process API (SdlChild) or from orvex's folder spawn
 * (FolderChild), so one loop, watch, serves both. watch polls the child for its end, checks the
 * stop conditions, then reads a piece of output or sleeps briefly. When the child ends or is
 * killed, the output still in the pipe is drained into an orvex::ChildOutput before its text is
 * appended.
 */
#include "net/process/run_capture.h"

#include <memory>

#include <SDL3/SDL_process.h>
#include <SDL3/SDL_timer.h>

#include "orvex/process/child_output.h"
#include "net/process/child_process.h"
#include "net/closing.h"
#include "orvex/process/folder_process.h"

namespace sdlfe {

namespace {

constexpr std::size_t piece_bytes = 4096;
// The sleep when a read brings nothing, so an idle child does not keep the loop spinning.
constexpr Uint32 idle_ms = 20;

// The two kinds of child the capture loop can watch.
class Watched {
public:
    virtual ~Watched() = default;
    virtual bool ended(int& exit_code) = 0;
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
    virtual void kill_and_wait() = 0;
};

class SdlChild final : public Watched {
public:
    // Output is only present when the process was created with SDL_PROCESS_STDIO_APP. Without it,
    // read returns 0.
    explicit SdlChild(SDL_Process* process) : process_(process), output_(SDL_GetProcessOutput(process)) {}
    // The SDL process is destroyed when the SdlChild goes out of scope, both after a normal end
    // and after a kill.
    ~SdlChild() override { SDL_DestroyProcess(process_); }
    // A non-blocking wait, so the loop can go on reading while the program runs.
    bool ended(int& exit_code) override { return wait_process(process_, false, &exit_code); }
    std::size_t read(char* buffer, std::size_t size) override
    {
        return output_ == nullptr ? 0 : SDL_ReadIO(output_, buffer, size);
    }
    void kill_and_wait() override
    {
        // SDL_KillProcess is told to force the kill; the blocking wait that follows returns once
        // the process has ended.
        SDL_KillProcess(process_, true);
        wait_process(process_, true, nullptr);
    }

private:
    SDL_Process* process_ = nullptr;
    SDL_IOStream* output_ = nullptr;
};

class FolderChild final : public Watched {
public:
    explicit FolderChild(std::unique_ptr<orvex::FolderProcess> process) : process_(std::move(process)) {}
    bool ended(int& exit_code) override { return process_->try_wait(exit_code); }
    std::size_t read(char* buffer, std::size_t size) override { return process_->read(buffer, size); }
    void kill_and_wait() override { process_->kill_and_wait(); }

private:
    std::unique_ptr<orvex::FolderProcess> process_;
};

// What a run keeps of the output: the first lines and the end, 4 MiB in all.
constexpr std::size_t kept_head_bytes = 1 << 20;
// 1 MiB plus 3 MiB gives the 4 MiB that run_capture promises.
constexpr std::size_t kept_tail_bytes = 3 << 20;
// How long what is left in the pipe is read once the program has ended.
constexpr unsigned rest_ms = 2000;

int watch(Watched& child, int limit_seconds, std::string& output, int* status, bool watch_closing,
          const std::function<bool()>& go_on)
{
    // Set before anything else, so a caller always finds a status, overwritten only if the child
    // is killed.
    if (status != nullptr) {
        *status = capture_ended;
    }
    orvex::ChildOutput kept(kept_head_bytes, kept_tail_bytes);
    const auto read = [&child](char* buffer, std::size_t size) { return child.read(buffer, size); };
    // A limit of zero or less makes the deadline the start time, so the first pass that finds the
    // program still running kills it.
    const Uint64 limit_ms = limit_seconds > 0 ? static_cast<Uint64>(limit_seconds) * 1000 : 0;
    const Uint64 deadline = SDL_GetTicks() + limit_ms;
    char buffer[piece_bytes];
    for (;;) {
        int exit_code = -1;
        // The end is checked before the stop conditions, so a program that has finished by the
        // deadline keeps its exit code.
        if (child.ended(exit_code)) {
            // After the end, the pipe is read for up to 2000 ms more, so that nothing printed just
            // before the exit is lost.
            kept.drain(read, rest_ms);
            output += kept.text();
            return exit_code;
        }
        // An empty go_on is never called. A non-empty one is asked once on each pass.
        if (SDL_GetTicks() >= deadline || (watch_closing && launcher_closing.load()) || (go_on && !go_on())) {
            child.kill_and_wait();
            if (status != nullptr) {
                *status = capture_killed;
            }
            kept.drain(read, rest_ms);
            output += kept.text();
            // A killed run returns -1 whatever code the kill produced.
            return -1;
        }
        std::size_t got = child.read(buffer, sizeof buffer);
        if (got > 0) {
            kept.add(buffer, got);
        } else {
            SDL_Delay(idle_ms);
        }
    }
}

int not_started(int* status)
{
    if (status != nullptr) {
        *status = capture_not_started;
    }
    return -1;
}

} // namespace

int run_capture(const std::vector<std::string>& args, int limit_seconds, std::string& output, int* status,
                bool watch_closing)
{
    SDL_Process* process =
        create_program_process({.args = args, .output = SDL_PROCESS_STDIO_APP, .errors_to_output = true});
    if (process == nullptr) {
        return not_started(status);
    }
    SdlChild child(process);
    // run_capture passes no go_on, so only the deadline and, if asked for, closing can stop the
    // program.
    return watch(child, limit_seconds, output, status, watch_closing, {});
}

int run_capture_in_folder(const std::vector<std::string>& args, const std::string& folder, int limit_seconds,
                          std::string& output, int* status, bool watch_closing, const std::function<bool()>& go_on)
{
    std::unique_ptr<orvex::FolderProcess> process = create_process_in_folder(args, folder);
    if (!process) {
        return not_started(status);
    }
    FolderChild child(std::move(process));
    return watch(child, limit_seconds, output, status, watch_closing, go_on);
}

} // namespace sdlfe
