/*
 * Probes a fixed list of common sans-serif face paths in order and returns the first one that
 * names a regular file, or an empty string.
 */
#include "orvex/sdl/text/system_font.h"

#include <filesystem>
#include <system_error>

namespace orvex::sdl {

std::string system_font()
{
    static const char* const places[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/TTF/DejaVuSans.ttf",
        "/usr/share/fonts/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
        "/usr/share/fonts/liberation-sans/LiberationSans-Regular.ttf",
        "/usr/share/fonts/noto/NotoSans-Regular.ttf",
        "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
    };
    for (const char* place : places) {
        // The error_code overload keeps a missing folder or a refused permission from throwing;
        // such a path just counts as absent.
        std::error_code error;
        if (std::filesystem::is_regular_file(place, error)) {
            return place;
        }
    }
    return {};
}

} // namespace orvex::sdl
