/*
 * Finds where this program and its neighbours live: its own folder, its launcher asset folder, and
 * each game program, which an environment variable can name or which is looked for beside this
 * program. find_game_programs fills the options from these lookups. hands_off reads its variable
 * once and then serves a flag that callers may overwrite through the returned reference.
 */
#include "startup/program_paths.h"

#include <SDL3/SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace sdlfe {

namespace fs = std::filesystem;

bool& hands_off()
{
    // The lambda runs only on the first call, so a later change to the variable is never seen;
    // afterwards only writes through the reference change the flag.
    static bool flag = [] {
        const char* value = std::getenv("KV3_POINTER_HANDS_OFF");
        return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
    }();
    return flag;
}

std::string exe_folder()
{
    std::error_code ec;
    // Errors go into ec instead of throwing, so a missing /proc link falls through to SDL's base
    // path.
    const fs::path target = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !target.empty()) {
        return target.parent_path().string();
    }
    if (const char* base = SDL_GetBasePath()) {
        return base;
    }
    return ".";
}

std::string assets_folder()
{
    const char* base = SDL_GetBasePath();
    if (base == nullptr) {
        return {};
    }
    const fs::path folder = fs::path(base) / "assets" / "launcher";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        return {};
    }
    return folder.string();
}

std::string program_path(const char* variable, const std::string& file_name)
{
    if (const char* value = std::getenv(variable)) {
        return value;
    }
    const fs::path beside = fs::path(exe_folder()) / file_name;
    std::error_code ec;
    // The error code makes an unreadable or missing path count as no file, giving the empty
    // result.
    if (fs::is_regular_file(beside, ec)) {
        return beside.string();
    }
    return {};
}

void find_game_programs(LauncherOptions& options)
{
    options.own_folder = exe_folder();
    options.kv3_program = program_path("KV3_GAME_BIN", "kv3");
    options.qm_program = program_path("KV3_QM_BIN", "kv3qm");
    options.kv1_program = program_path("KV3_KV1_BIN", "kv1");
    options.kv1r_program = program_path("KV3_KV1R_BIN", "kv1r");
    options.osr_program = program_path("KV3_OSR_BIN", "osr");
    options.osrm_program = program_path("KV3_OSRM_BIN", "osrm");
}

} // namespace sdlfe
