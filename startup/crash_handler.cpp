#include "startup/crash_handler.h"

#include <SDL3/SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace sdlfe {

namespace {

// Everything the signal handler reads lives in fixed buffers filled at
// install, so the handler allocates nothing.
char program_name_buffer[64] = "kv3";
char box_tail[1024] = "";
bool box_permission = false;
bool crash_test = false;
char program_file[4096] = "";
char box_text[1200] = "";
alignas(16) char alternate_stack[65536];

constexpr int caught_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void copy_cut(char* buffer, std::size_t size, const char* text)
{
    std::snprintf(buffer, size, "%s", text);
}

const char* kind_text(int signal_number)
{
    switch (signal_number) {
    case SIGSEGV:
        return "segmentation fault";
    case SIGBUS:
        return "bus error, its files gone or unreadable";
    case SIGFPE:
        return "arithmetic error";
    case SIGILL:
        return "illegal instruction";
    case SIGABRT:
        return "aborted";
    default:
        return "signal";
    }
}

void write_text(const char* text)
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = write(STDERR_FILENO, text, left);
        if (written <= 0) {
            return;
        }
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

// Appends as much of the piece as still fits, keeping the zero byte.
void append_cut(char* buffer, std::size_t size, const char* piece)
{
    std::size_t used = std::strlen(buffer);
    while (*piece != '\0' && used + 1 < size) {
        buffer[used++] = *piece++;
    }
    buffer[used] = '\0';
}

void show_box_in_new_process(const char* kind)
{
    const pid_t child = fork();
    if (child != 0) {
        return;
    }
    setsid();
    box_text[0] = '\0';
    append_cut(box_text, sizeof box_text, "Korvath 3 crashed (");
    append_cut(box_text, sizeof box_text, kind);
    append_cut(box_text, sizeof box_text, ")");
    append_cut(box_text, sizeof box_text, box_tail);
    char crash_box_word[] = "--crash-box";
    char* const words[] = {program_file, crash_box_word, box_text, nullptr};
    // SIGPIPE stays ignored: the box process may still write into the log
    // pipes of the crashed process, whose readers are gone.
    execv(program_file, words);
    _exit(127);
}

void on_crash(int signal_number)
{
    const char* kind = kind_text(signal_number);
    write_text(program_name_buffer);
    write_text(": crashed: ");
    write_text(kind);
    write_text("\n");
    void* frames[48];
    const int depth = backtrace(frames, 48);
    backtrace_symbols_fd(frames, depth, STDERR_FILENO);
    // Gives the run log's readers time to copy the report into the file. On
    // a busy machine a fixed pause alone lost the report, so first wait (for
    // a bounded time) until the reader has taken everything out of the pipe.
    for (int tries = 0; tries < 200; ++tries) {
        int waiting = 0;
        if (ioctl(STDERR_FILENO, FIONREAD, &waiting) != 0 || waiting <= 0) {
            break;
        }
        usleep(10000);
    }
    usleep(100000);
    if (crash_test) {
        _exit(crash_test_exit_code);
    }
    if (box_permission && program_file[0] != '\0') {
        show_box_in_new_process(kind);
    }
    raise(signal_number);
}

void on_terminate()
{
    const char* message = "";
    std::string kept;
    if (std::exception_ptr in_flight = std::current_exception()) {
        try {
            std::rethrow_exception(in_flight);
        } catch (const std::exception& error) {
            kept = error.what();
            message = kept.c_str();
        } catch (...) {
        }
    }
    std::fprintf(stderr, "%s: uncaught exception: %s\n", program_name_buffer, message);
    std::abort();
}

} // namespace

void install_crash_handler(const std::string& program_name, const std::string& log_path,
                           bool box_allowed)
{
    copy_cut(program_name_buffer, sizeof program_name_buffer, program_name.c_str());
    std::snprintf(box_tail, sizeof box_tail, ".\n\nThe log is %s\nPlease include it if you report this.",
                  log_path.c_str());
    box_permission = box_allowed && std::getenv("KV3_LAUNCHER_WATCHES") == nullptr;
    const char* test = std::getenv("KV3_CRASH_TEST");
    crash_test = test != nullptr;
    std::set_terminate(on_terminate);

    const ssize_t length = readlink("/proc/self/exe", program_file, sizeof program_file - 1);
    program_file[length > 0 ? length : 0] = '\0';

    // The first backtrace loads the unwinder; doing it here keeps that
    // allocation out of the signal handler.
    void* frame[1];
    backtrace(frame, 1);

    stack_t stack{};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    stack.ss_flags = 0;
    sigaltstack(&stack, nullptr);

    for (int signal_number : caught_signals) {
        struct sigaction action {};
        action.sa_handler = on_crash;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_ONSTACK;
        sigaction(signal_number, &action, nullptr);
    }

    if (crash_test) {
        if (std::strcmp(test, "abort") == 0) {
            std::abort();
        }
        raise(SIGSEGV);
    }
}

bool crash_box(int argc, const char* const* argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--crash-box") != 0) {
        return false;
    }
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Korvath 3", argv[2], nullptr);
    return true;
}

} // namespace sdlfe
