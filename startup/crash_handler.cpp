#include "startup/crash_handler.h"

#include "orvex/process/process.h"

#include <SDL3/SDL.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <link.h>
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

// The program and the libraries loaded at install, so the handler can name
// where each frame of a backtrace lies without asking the dynamic loader,
// which takes locks. Libraries loaded later show as bare addresses.
struct Module {
    std::uintptr_t base = 0;
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    char name[256] = "";
};
constexpr int most_modules = 192;
Module modules[most_modules];
int module_count = 0;
constexpr int most_frames = 48;

constexpr int caught_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};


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

void copy_cut(char* buffer, std::size_t size, const char* text)
{
    buffer[0] = '\0';
    append_cut(buffer, size, text);
}

void append_hex(char* buffer, std::size_t size, std::uintptr_t value)
{
    char digits[2 + 2 * sizeof value + 1];
    char* at = digits + sizeof digits - 1;
    *at = '\0';
    do {
        *--at = "0123456789abcdef"[value & 0xf];
        value >>= 4;
    } while (value != 0);
    *--at = 'x';
    *--at = '0';
    append_cut(buffer, size, at);
}

// One line a frame, as "file(+0xOFFSET)[0xADDRESS]", so that addr2line can
// name the function later; written whole, so lines of other threads cannot
// come between its pieces.
void write_frame(void* frame)
{
    const auto address = reinterpret_cast<std::uintptr_t>(frame);
    char line[sizeof modules[0].name + 64] = "";
    for (int i = 0; i < module_count; ++i) {
        const Module& module = modules[i];
        if (address >= module.start && address < module.end) {
            append_cut(line, sizeof line, module.name);
            append_cut(line, sizeof line, "(+");
            append_hex(line, sizeof line, address - module.base);
            append_cut(line, sizeof line, ")");
            break;
        }
    }
    append_cut(line, sizeof line, "[");
    append_hex(line, sizeof line, address);
    append_cut(line, sizeof line, "]\n");
    write_text(line);
}

int note_module(dl_phdr_info* info, std::size_t, void*)
{
    if (module_count >= most_modules) {
        return 1;
    }
    std::uintptr_t low = UINTPTR_MAX;
    std::uintptr_t high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD) {
            continue;
        }
        const std::uintptr_t start = info->dlpi_addr + header.p_vaddr;
        low = start < low ? start : low;
        high = start + header.p_memsz > high ? start + header.p_memsz : high;
    }
    if (low >= high) {
        return 0;
    }
    Module& module = modules[module_count++];
    module.base = info->dlpi_addr;
    module.start = low;
    module.end = high;
    const char* name = info->dlpi_name != nullptr && info->dlpi_name[0] != '\0' ? info->dlpi_name : program_file;
    copy_cut(module.name, sizeof module.name, name);
    return 0;
}

void sleep_ms(long ms)
{
    timespec left{ms / 1000, (ms % 1000) * 1000000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// Runs in the signal handler, maybe with the heap's or stdio's locks held
// by this very thread: _Fork runs no fork handlers and takes none of them,
// and the child does nothing but build the text in place and exec.
void show_box_in_new_process(const char* kind)
{
    const pid_t child = _Fork();
    if (child != 0) {
        return;
    }
    setsid();
    // The box needs none of the crashed program's files, sockets or pipes.
    orvex::close_above_stderr();
    box_text[0] = '\0';
    append_cut(box_text, sizeof box_text, "Korvath 3 crashed (");
    append_cut(box_text, sizeof box_text, kind);
    append_cut(box_text, sizeof box_text, ")");
    append_cut(box_text, sizeof box_text, box_tail);
    char crash_box_word[] = "--crash-box";
    char* const words[] = {program_file, crash_box_word, box_text, nullptr};
    // The box process may still write into the log pipes of the crashed
    // process, whose readers are gone: its main ignores SIGPIPE again before
    // anything else.
    execv(program_file, words);
    _exit(127);
}

void on_crash(int signal_number)
{
    const char* kind = kind_text(signal_number);
    // One write: the run log copies standard output and standard error into
    // one file from two readers, and a line written in pieces could have the
    // other pipe's text land inside it.
    char line[128] = "";
    append_cut(line, sizeof line, program_name_buffer);
    append_cut(line, sizeof line, ": crashed: ");
    append_cut(line, sizeof line, kind);
    append_cut(line, sizeof line, "\n");
    write_text(line);
    void* frames[most_frames];
    const int depth = backtrace(frames, most_frames);
    for (int i = 0; i < depth; ++i) {
        write_frame(frames[i]);
    }
    // Gives the run log's readers time to copy the report into the file. On
    // a busy machine a fixed pause alone lost the report, so first wait (for
    // a bounded time) until the reader has taken everything out of the pipe.
    for (int tries = 0; tries < 200; ++tries) {
        int waiting = 0;
        if (ioctl(STDERR_FILENO, FIONREAD, &waiting) != 0 || waiting <= 0) {
            break;
        }
        sleep_ms(10);
    }
    sleep_ms(100);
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
    module_count = 0;
    dl_iterate_phdr(note_module, nullptr);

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
