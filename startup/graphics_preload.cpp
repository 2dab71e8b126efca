#include "startup/graphics_preload.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

namespace sdlfe {

namespace {

// Joined at the latest when the program ends, whichever way it ends.
struct PreloadThread {
    std::thread thread;
    ~PreloadThread()
    {
        if (thread.joinable()) {
            thread.join();
        }
    }
};

PreloadThread preload;

// The folder of the library file a handle stands for; empty when unknown.
std::string folder_of(void* handle)
{
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) {
        return {};
    }
    const std::string path = map->l_name;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void load_mesa_driver()
{
    // Mesa's GLX library; the OpenGL dispatcher loads it for a Mesa display
    // anyway, and it stays loaded as it would.
    void* glx = dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (glx == nullptr) {
        return;
    }
    const std::string folder = folder_of(glx);
    if (folder.empty()) {
        return;
    }
    // Mesa installs every driver of its "dri" folder beside that library as
    // one file under many names, software rendering's among them; it is
    // loaded the way Mesa loads it, and stays for Mesa to find.
    const std::string driver = folder + "/dri/swrast_dri.so";
    dlopen(driver.c_str(), RTLD_NOW | RTLD_GLOBAL);
}

} // namespace

void start_graphics_preload()
{
    if (preload.thread.joinable()) {
        return;
    }
    // Another driver folder, or NVIDIA's own OpenGL: Mesa's driver would not
    // be the one loaded.
    if (std::getenv("LIBGL_DRIVERS_PATH") != nullptr || std::getenv("__GLX_VENDOR_LIBRARY_NAME") != nullptr) {
        return;
    }
    std::error_code ec;
    if (std::filesystem::exists("/proc/driver/nvidia", ec)) {
        return;
    }
    preload.thread = std::thread(load_mesa_driver);
}

void finish_graphics_preload()
{
    if (preload.thread.joinable()) {
        preload.thread.join();
    }
}

} // namespace sdlfe
