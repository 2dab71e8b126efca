/*
 * Finds a font file for the launcher. It first checks candidate paths by existence alone, then
 * searches the system's font folders. font_folders lists those folders, font_files walks them into
 * a sorted, capped list, and pick_system_font chooses from that list by preferred name, then bold
 * name, then any name, with font_usable as its test. font_usable reaches SDL3_ttf through dlopen
 * on first use, so the library is loaded only when the search gets that far.
 */
#include "ui/fonts/font_choice.h"

#include <SDL3_ttf/SDL_ttf.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace sdlfe {

namespace {

// Only ASCII letters are folded; every other byte, including parts of UTF-8 sequences, passes
// through unchanged.
std::string lower_ascii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// SDL3_ttf serves only the usability test of the system search, which a
// launcher with fonts of its own never runs. It is loaded on first use, so
// that it and what it pulls in (HarfBuzz, GLib) cost no memory in every
// run; it then stays loaded.
struct TtfCalls {
    decltype(&TTF_Init) init = nullptr;
    decltype(&TTF_OpenFont) open_font = nullptr;
    decltype(&TTF_FontHasGlyph) has_glyph = nullptr;
    decltype(&TTF_CloseFont) close_font = nullptr;
    decltype(&TTF_Quit) quit = nullptr;
};

// Fills `call` with the symbol dlsym finds, cast to the member's own pointer type; false when the
// library does not export it.
template <typename Call>
bool find_call(void* library, const char* name, Call& call)
{
    call = reinterpret_cast<Call>(dlsym(library, name));
    return call != nullptr;
}

// Null when the library or one of its calls cannot be found.
const TtfCalls* ttf_calls()
{
    // The function-local static runs the lambda once, even under concurrent first calls, and keeps
    // its answer, so a failed load is never retried.
    static const std::optional<TtfCalls> calls = []() -> std::optional<TtfCalls> {
        void* library = dlopen("libSDL3_ttf.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            return std::nullopt;
        }
        TtfCalls found;
        if (find_call(library, "TTF_Init", found.init) && find_call(library, "TTF_OpenFont", found.open_font) &&
            find_call(library, "TTF_FontHasGlyph", found.has_glyph) &&
            find_call(library, "TTF_CloseFont", found.close_font) && find_call(library, "TTF_Quit", found.quit)) {
            return found;
        }
        // Only a library missing one of the five calls is closed; one that yields all five stays
        // open for the life of the process.
        dlclose(library);
        return std::nullopt;
    }();
    return calls ? &*calls : nullptr;
}

bool font_extension(const fs::path& path)
{
    const std::string extension = lower_ascii(path.extension().string());
    return extension == ".ttf" || extension == ".otf" || extension == ".ttc";
}

// Substring match on the lowercased file name, so "notosanssymbols2-regular.ttf" is barred by
// "symbol".
bool barred_name(const std::string& lower_name)
{
    static const char* const barred[] = {"emoji", "symbol", "dingbat", "icon",
                                         "wingding", "webding", "oblique", "italic"};
    for (const char* word : barred) {
        if (lower_name.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string lower_file_name(const std::string& path)
{
    return lower_ascii(fs::path(path).filename().string());
}

bool exists_quietly(const std::string& path)
{
    std::error_code error;
    // The error_code overload does not throw; an error such as a denied permission counts as
    // absent.
    return fs::exists(path, error) && !error;
}

const char* non_empty_env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

} // namespace

const std::vector<std::string>& fixed_font_paths()
{
    static const std::vector<std::string> paths = {
        "C:/Windows/Fonts/bahnschrift.ttf",
        "C:/Windows/Fonts/arialbd.ttf",
        "/System/Library/Fonts/Supplemental/DIN Condensed Bold.ttf",
        "/System/Library/Fonts/Supplemental/Arial Bold.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Bold.ttf",
        "/usr/share/fonts/liberation-narrow/LiberationSansNarrow-Bold.ttf",
        "/usr/share/fonts/liberation/LiberationSansNarrow-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf",
        "/usr/share/fonts/dejavu-sans-fonts/DejaVuSansCondensed-Bold.ttf",
        "/usr/share/fonts/TTF/DejaVuSansCondensed-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
    };
    return paths;
}

const std::vector<std::string>& preferred_font_names()
{
    static const std::vector<std::string> names = {
        "LiberationSansNarrow-Bold.ttf", "DejaVuSansCondensed-Bold.ttf", "NotoSans-CondensedBold.ttf",
        "LiberationSans-Bold.ttf",       "DejaVuSans-Bold.ttf",          "NotoSans-Bold.ttf",
    };
    return names;
}

// Init and Quit bracket every test, so SDL3_ttf is not left started between calls. A file that
// fails to open counts as unusable.
bool font_usable(const std::string& path)
{
    const TtfCalls* ttf = ttf_calls();
    if (ttf == nullptr || !ttf->init()) {
        return false;
    }
    bool usable = false;
    if (TTF_Font* font = ttf->open_font(path.c_str(), 12.0f)) {
        usable = ttf->has_glyph(font, U'A') && ttf->has_glyph(font, U'a') && ttf->has_glyph(font, U'0');
        ttf->close_font(font);
    }
    ttf->quit();
    return usable;
}

std::vector<std::string> font_folders()
{
    std::vector<std::string> folders;
    if (const char* data_home = non_empty_env("XDG_DATA_HOME")) {
        folders.push_back(std::string(data_home) + "/fonts");
    }
    if (const char* home = non_empty_env("HOME")) {
        folders.push_back(std::string(home) + "/.local/share/fonts");
        folders.push_back(std::string(home) + "/.fonts");
    }
    if (const char* data_dirs = non_empty_env("XDG_DATA_DIRS")) {
        const std::string dirs = data_dirs;
        std::size_t start = 0;
        // The <= bound lets the last piece be read, and end > start skips empty pieces. For
        // example, "/a::/b" gives /a/fonts and /b/fonts.
        while (start <= dirs.size()) {
            std::size_t end = dirs.find(':', start);
            if (end == std::string::npos) {
                end = dirs.size();
            }
            if (end > start) {
                folders.push_back(dirs.substr(start, end - start) + "/fonts");
            }
            start = end + 1;
        }
    }
    folders.push_back("/usr/local/share/fonts");
    folders.push_back("/usr/share/fonts");
    return folders;
}

std::vector<std::string> font_files(const std::vector<std::string>& folders, std::size_t limit)
{
    std::vector<std::string> files;
    for (const std::string& folder : folders) {
        // The limit is checked before each folder and again before each entry, so the walk stops
        // as soon as the limit is reached.
        if (files.size() >= limit) {
            break;
        }
        std::error_code error;
        fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
        if (error) {
            continue;
        }
        const fs::recursive_directory_iterator end;
        while (walk != end && files.size() < limit) {
            const fs::directory_entry& entry = *walk;
            std::error_code kind_error;
            // is_regular_file follows links, so a link to a font file counts. An entry whose kind
            // cannot be read is simply not counted.
            if (font_extension(entry.path()) && entry.is_regular_file(kind_error)) {
                files.push_back(entry.path().string());
            }
            // A failed step ends this folder's walk but keeps the files already collected.
            walk.increment(error);
            if (error) {
                break;
            }
        }
    }
    // Sorting makes every pick below independent of directory order: each rule takes the match
    // lowest in byte order.
    std::sort(files.begin(), files.end());
    return files;
}

std::string pick_system_font(const std::vector<std::string>& files, const std::vector<std::string>& preferred,
                             const std::function<bool(const std::string&)>& usable)
{
    if (files.empty()) {
        return {};
    }
    // Preferred names are matched on the file name alone, whatever folder holds it.
    for (const std::string& name : preferred) {
        const std::string wanted = lower_ascii(name);
        for (const std::string& file : files) {
            if (lower_file_name(file) == wanted) {
                return file;
            }
        }
    }
    // A usable non-bold file is only kept as a fallback while the scan goes on looking for a bold
    // one; a bold file that fails the test never becomes the fallback.
    const auto passes = [&usable](const std::string& file) { return !usable || usable(file); };
    std::string fallback;
    for (const std::string& file : files) {
        const std::string name = lower_file_name(file);
        if (barred_name(name)) {
            continue;
        }
        if (name.find("bold") != std::string::npos) {
            if (passes(file)) {
                return file;
            }
        } else if (fallback.empty() && passes(file)) {
            fallback = file;
        }
    }
    return fallback;
}

std::string choose_font(const std::string& assets, const std::vector<std::string>& fixed)
{
    std::vector<std::string> candidates;
    if (!assets.empty()) {
        candidates.push_back((fs::path(assets) / "font.ttf").string());
    }
    candidates.insert(candidates.end(), fixed.begin(), fixed.end());
    for (const std::string& candidate : candidates) {
        if (exists_quietly(candidate)) {
            return candidate;
        }
    }
    // Reached only when no candidate path exists. This is the one path that walks the folders and
    // may load SDL3_ttf.
    return pick_system_font(font_files(font_folders()), preferred_font_names(), font_usable);
}

} // namespace sdlfe
