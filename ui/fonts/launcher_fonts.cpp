/*
 * Picks the title and body font files, logs each choice, and times the whole choice. The title
 * always comes from the chooser. The body prefers a dedicated file in the assets folder and
 * otherwise runs the chooser a second time, so without that file both choices may search the
 * system folders.
 */
#include "ui/fonts/launcher_fonts.h"

#include "ui/fonts/font_choice.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace sdlfe {

LauncherFonts choose_launcher_fonts(const std::string& assets,
                                    const std::function<std::string(const std::string&)>& choose)
{
    const auto started = std::chrono::steady_clock::now();
    const auto choose_one = [&choose](const std::string& folder) {
        // An empty `choose` falls back to choose_font with its default fixed paths.
        return choose ? choose(folder) : choose_font(folder);
    };

    LauncherFonts fonts;
    fonts.title = choose_one(assets);
    std::printf("kv3: launcher: font %s\n",
                fonts.title.empty() ? "none found: its text will be blank" : fonts.title.c_str());

    if (!assets.empty()) {
        const std::string body = (fs::path(assets) / "font_body.ttf").string();
        std::error_code error;
        if (fs::exists(body, error) && !error) {
            fonts.body = body;
        }
    }
    if (fonts.body.empty()) {
        fonts.body = choose_one(assets);
    }
    std::printf("kv3: launcher: small lines' font %s\n", fonts.body.empty() ? "none found" : fonts.body.c_str());

    fonts.search_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return fonts;
}

} // namespace sdlfe
