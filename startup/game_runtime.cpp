/*
 * Small process and system helpers. Errors go to standard error and to a message box. A child can
 * be started with pipes. Memory and open descriptors are read from the kernel, and the open-file
 * soft limit can be raised. Each helper stands alone, and none keeps state between calls.
 */
#include "startup/game_runtime.h"

#include <cstdio>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_messagebox.h>

#include "orvex/process/process.h"

namespace sdlfe {

void show_error(const std::string& text, bool quiet)
{
    std::fprintf(stderr, "kv3: %s\n", text.c_str());
    if (quiet) {
        return;
    }
    // When the box cannot be shown, for example without a display, SDL's reason is written after
    // the text already on standard error.
    if (!SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Korvath 3", text.c_str(), nullptr)) {
        std::fprintf(stderr, "kv3: no message box either: %s\n", SDL_GetError());
    }
}

SDL_Process* start_piped(const char* const* args)
{
    return orvex::spawn_piped(args);
}

long resident_kib()
{
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr) {
        return 0;
    }
    long total = 0;
    long resident = 0;
    const int read = std::fscanf(file, "%ld %ld", &total, &resident);
    std::fclose(file);
    if (read != 2) {
        return 0;
    }
    // statm counts pages, so the resident count is scaled by the page size. For example, 2500
    // pages of 4096 bytes give 10000 KiB.
    return resident * sysconf(_SC_PAGESIZE) / 1024;
}

namespace {

constexpr rlim_t wanted_open_files = 10240;
constexpr rlim_t most_descriptors_looked_at = 65536;

} // namespace

void raise_open_file_limit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= wanted_open_files) {
        return;
    }
    // Only the soft limit moves, and it never goes past the hard limit. A hard limit of 4096 gives
    // 4096; a higher hard limit gives 10240.
    limit.rlim_cur = limit.rlim_max < wanted_open_files ? limit.rlim_max : wanted_open_files;
    setrlimit(RLIMIT_NOFILE, &limit);
}

std::string open_files_text()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return "unknown";
    }
    // The scan is capped so that a very large soft limit cannot make it long. Each number is
    // tested with F_GETFD, which succeeds only for an open descriptor.
    const rlim_t looked_at = limit.rlim_cur < most_descriptors_looked_at ? limit.rlim_cur : most_descriptors_looked_at;
    unsigned long long open = 0;
    for (rlim_t fd = 0; fd < looked_at; ++fd) {
        if (fcntl(static_cast<int>(fd), F_GETFD) != -1) {
            ++open;
        }
    }
    return std::to_string(open) + " of " + std::to_string(static_cast<unsigned long long>(limit.rlim_cur));
}

// The process is ignored here.
bool may_take_foreground(SDL_Process*)
{
    return false;
}

} // namespace sdlfe
