/*
 * Picks the bytes for a theme's faces and sounds: the named file when it reads as non-empty, else
 * a copy of the embedded data.
 */
#include "orvex/sdl/theme/theme_assets.h"

#include "orvex/sdl/theme/embedded_data.h"
#include "orvex/sdl/text/font_file.h"

#include <span>

namespace orvex::sdl {

namespace {

std::vector<std::uint8_t> asset_or(const std::string& path, std::span<const std::uint8_t> embedded)
{
    return asset_bytes(path, embedded.data(), embedded.size());
}

} // namespace

std::vector<std::uint8_t> asset_bytes(const std::string& path, const std::uint8_t* fallback, std::size_t count)
{
    if (!path.empty()) {
        std::vector<std::uint8_t> bytes = read_bytes(path);
        // An empty read covers both a failed read and an empty file, so either one falls back.
        if (!bytes.empty()) {
            return bytes;
        }
    }
    // With a null fallback, the result is empty whatever count holds.
    if (!fallback) {
        return {};
    }
    return std::vector<std::uint8_t>(fallback, fallback + count);
}

std::vector<std::uint8_t> theme_font(const Theme& theme, bool medium)
{
    if (!medium) {
        return asset_or(theme.title_font, bold_font_data());
    }
    // An empty body_font uses title_font's file, so one named face serves both weights.
    return asset_or(theme.body_font.empty() ? theme.title_font : theme.body_font, medium_font_data());
}

std::vector<std::uint8_t> theme_sound(const Theme& theme, bool hover)
{
    return hover ? asset_or(theme.hover_sound, hover_sound_data()) : asset_or(theme.click_sound, click_sound_data());
}

} // namespace orvex::sdl
