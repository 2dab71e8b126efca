// A program that crashes the hard way with the launcher's run log and crash
// handler in place, and whose crash box touches nothing:
//   crash_probe FOLDER double-free   frees one block twice while another
//                                    thread allocates: the heap's checker
//                                    aborts with the heap's lock held
//   crash_probe FOLDER stdio-held    aborts while this thread holds standard
//                                    output and another thread, holding the
//                                    list of open streams, waits for it
//   crash_probe --crash-box TEXT     the box: writes TEXT into the file that
//                                    KV3_CRASH_PROBE_BOX names, the numbers
//                                    of its open descriptors into that name
//                                    and ".fds", and ends
// The log is FOLDER/probe.log.
#include "startup/crash_handler.h"
#include "startup/run_log.h"
#include "tests/support/open_descriptors.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>

namespace {

bool write_text(const std::string& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "wbe");
    if (file == nullptr) {
        return false;
    }
    std::fputs(text.c_str(), file);
    return std::fclose(file) == 0;
}

int write_box_note(const char* text)
{
    const char* note = std::getenv("KV3_CRASH_PROBE_BOX");
    if (note == nullptr) {
        return 1;
    }
    const std::string numbers = kv3test::open_descriptors_text();
    // The descriptors first: the test reads them once the note is there.
    return write_text(std::string(note) + ".fds", numbers) && write_text(note, text) ? 0 : 1;
}

// Keeps the program from counting as single-threaded, which would let the
// heap skip its lock.
void allocate_for_ever()
{
    for (;;) {
        void* volatile block = std::malloc(256);
        std::free(block);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

[[noreturn]] void free_twice()
{
    std::thread(allocate_for_ever).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Too big for the per-thread caches, so the free goes to the locked
    // arena; the second block keeps the first away from the heap's top.
    void* volatile block = std::malloc(64 * 1024);
    void* volatile after = std::malloc(64 * 1024);
    std::free(block);
    std::free(block);
    std::free(after);
    std::abort();
}

[[noreturn]] void abort_holding_stdout()
{
    std::atomic<bool> flushing{false};
    flockfile(stdout);
    std::thread([&flushing] {
        flushing = true;
        std::fflush(nullptr);
    }).detach();
    while (!flushing) {
        std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::abort();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--crash-box") == 0) {
        return write_box_note(argv[2]);
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: crash_probe FOLDER double-free|stdio-held\n");
        return 2;
    }
    sdlfe::RunLog log;
    if (!log.open(argv[1], "probe")) {
        return 3;
    }
    sdlfe::install_crash_handler("probe", log.file_path(), true);
    // A descriptor some library opened without the close-on-exec mark.
    if (open("/dev/null", O_RDONLY) < 0) {
        return 3;
    }
    std::printf("probe: started\n");
    if (std::strcmp(argv[2], "double-free") == 0) {
        free_twice();
    }
    if (std::strcmp(argv[2], "stdio-held") == 0) {
        abort_holding_stdout();
    }
    return 2;
}
