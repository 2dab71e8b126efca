#include "startup/vulkan_probe.h"

#include "orvex/process/child_start.h"
#include "startup/vulkan_check.h"

#include <SDL3/SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace sdlfe {

namespace {

const char* const probe_word = "--vulkan-probe";
// The copy's exit code is this plus the result, so that a copy that could
// not run (127, a crash) is never taken for an answer.
constexpr int answer_base = 10;

SDL_Process* probe = nullptr;

// This program's own file, for the copy.
std::string own_program()
{
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : target.string();
}

} // namespace

void start_vulkan_probe()
{
    if (probe != nullptr || std::getenv("KV3_VULKAN_CHECK") != nullptr) {
        return;
    }
    const std::string program = own_program();
    if (program.empty()) {
        return;
    }
    // The environment the program was started with, before the start-up
    // cleaned SDL's copy for the games (a copy inside an AppImage needs
    // it). The copy starts before this run brings its video up: given the
    // same environment, SDL picks the same video driver there.
    SDL_Environment* environment = SDL_CreateEnvironment(true);
    if (environment == nullptr) {
        return;
    }
    orvex::ChildStart start;
    start.args = {program, probe_word};
    // Its answer is its exit code; what the drivers say on the way is not
    // this run's, and a run that ends before it asks must not have the copy
    // write after it.
    start.output = SDL_PROCESS_STDIO_NULL;
    start.errors = SDL_PROCESS_STDIO_NULL;
    start.environment = environment;
    probe = orvex::start_child(start);
    SDL_DestroyEnvironment(environment);
}

int vulkan_probe_result()
{
    int code = -1;
    if (probe != nullptr) {
        if (!SDL_WaitProcess(probe, true, &code)) {
            code = -1;
        }
        SDL_DestroyProcess(probe);
        probe = nullptr;
    }
    if (code >= answer_base && code <= answer_base + 2) {
        return code - answer_base;
    }
    return check_vulkan();
}

void drop_vulkan_probe()
{
    if (probe == nullptr) {
        return;
    }
    SDL_KillProcess(probe, true);
    SDL_WaitProcess(probe, true, nullptr);
    SDL_DestroyProcess(probe);
    probe = nullptr;
}

int vulkan_probe_child(int argc, const char* const* argv)
{
    if (argc != 2 || std::strcmp(argv[1], probe_word) != 0) {
        return -1;
    }
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        return 1;
    }
    const int result = check_vulkan();
    SDL_Quit();
    return answer_base + result;
}

} // namespace sdlfe
