#ifndef UI_FONTS_LAUNCHER_FONTS_H
#define UI_FONTS_LAUNCHER_FONTS_H

#include <functional>
#include <string>

namespace sdlfe {

// The two font files of the launcher's screens.
struct LauncherFonts {
    std::string title;       // the family "title"; empty when none was found
    std::string body;        // the family "body"; empty when none was found
    double search_ms = 0.0;  // how long choosing both took
};

// Chooses and logs the title font (`choose` of the assets folder) and the body
// font (the assets folder's "font_body.ttf" when the folder is known and holds
// it, else `choose` of the assets folder again).
LauncherFonts choose_launcher_fonts(const std::string& assets,
                                    const std::function<std::string(const std::string&)>& choose = {});

} // namespace sdlfe

#endif
