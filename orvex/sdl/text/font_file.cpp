/*
 * Reads a face file whole, copying its text byte for byte into a byte vector, and hands those
 * bytes to Font::load. An empty path only clears the font's loaded flag and reads nothing.
 */
#include "orvex/sdl/text/font_file.h"

#include "orvex/files/io/whole_file.h"

namespace orvex::sdl {

std::vector<std::uint8_t> read_bytes(const std::string& path)
{
    std::string text;
    if (!read_whole_file(path, &text)) {
        return {};
    }
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

bool load_font_file(Font& font, const std::string& path)
{
    if (path.empty()) {
        font.loaded = false;
        return false;
    }
    // A file that cannot be read gives no bytes, so load is called with a size of zero.
    const std::vector<std::uint8_t> bytes = read_bytes(path);
    return font.load(bytes.data(), bytes.size());
}

} // namespace orvex::sdl
