// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup/vulkan_check.h"

#include <cstdlib>
#include <string_view>

#include <SDL3/SDL_gpu.h>
#include <SDL3/SDL_loadso.h>

namespace sdlfe {

int check_vulkan()
{
    // When the variable is set, its value alone picks the result and no library is loaded, so
    // either failure result can be produced on any machine.
    if (const char* forced = std::getenv("KV3_VULKAN_CHECK")) {
        std::string_view value(forced);
        if (value == "noloader") {
            return 1;
        }
        if (value == "nodriver") {
            return 2;
        }
        return 0;
    }
    // Loading the loader only shows that it exists. It is unloaded at once, and whether a driver
    // works is left to SDL's GPU query.
    SDL_SharedObject* loader = SDL_LoadObject("libvulkan.so.1");
    if (loader == nullptr) {
        return 1;
    }
    SDL_UnloadObject(loader);
    return SDL_GPUSupportsShaderFormats(SDL_GPU_SHADERFORMAT_SPIRV, "vulkan") ? 0 : 2;
}

std::string vulkan_advice(int result)
{
    if (result == 0) {
        return {};
    }
    // Any non-zero result other than 1 gets the driver reason.
    const char* reason = result == 1 ? "no Vulkan library (libvulkan)" : "no Vulkan driver for its graphics card";
    return std::string("Korvath 3 needs Vulkan graphics, and this computer has ") + reason +
           ". Install your system's 64-bit Vulkan packages (not the lib32 ones), then start again:\n"
           "Arch: vulkan-icd-loader and vulkan-intel, vulkan-radeon or nvidia-utils\n"
           "Debian or Ubuntu: libvulkan1 and mesa-vulkan-drivers\n"
           "Fedora: vulkan-loader and mesa-vulkan-drivers\n"
           "(NVIDIA's own driver brings its Vulkan with it.)";
}

} // namespace sdlfe
