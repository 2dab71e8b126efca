#ifndef UI_FONTS_FONT_CHOICE_H
#define UI_FONTS_FONT_CHOICE_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace sdlfe {

// A font is named by the path of its file; empty text means none was found.

// The most font files the system search collects, over all folders together.
inline constexpr std::size_t font_file_limit = 20000;

// The well-known font files tried, in order, after the assets folder's
// "font.ttf".
const std::vector<std::string>& fixed_font_paths();

// The file names the system search prefers, best first.
const std::vector<std::string>& preferred_font_names();

// True when SDL3_ttf opens the file and it has the glyphs the launcher needs
// ("A", "a" and "0"). Each call starts and ends SDL3_ttf on its own.
bool font_usable(const std::string& path);

// The folders the system search walks, in order: $XDG_DATA_HOME/fonts,
// $HOME/.local/share/fonts, $HOME/.fonts, each non-empty part of
// $XDG_DATA_DIRS with "/fonts", /usr/local/share/fonts, /usr/share/fonts.
// Unset or empty variables add nothing; the values are taken as written and a
// folder named twice is listed twice.
std::vector<std::string> font_folders();

// The .ttf, .otf and .ttc files (extension in any letter case, links counted
// by what they point to) under the folders, walked without following links to
// folders, at most `limit` of them, sorted by byte order. Folders that cannot
// be read are passed over.
std::vector<std::string> font_files(const std::vector<std::string>& folders, std::size_t limit = font_file_limit);

// Picks one of the system's font files: the first file named after a
// preferred name (in the names' order, letter case ignored, untested); else
// the first usable file with "bold" in its name; else the first usable other
// file. Names holding emoji, symbol, dingbat, icon, wingding, webding,
// oblique or italic are never picked by the second rule. An empty test counts
// every file as usable.
std::string pick_system_font(const std::vector<std::string>& files, const std::vector<std::string>& preferred,
                             const std::function<bool(const std::string&)>& usable);

// The launcher's font: the assets folder's "font.ttf" (when the folder is
// known), else the first of `fixed` that exists, both taken on their name
// alone; else the system search with the usability test. Empty when nothing
// is found.
std::string choose_font(const std::string& assets, const std::vector<std::string>& fixed = fixed_font_paths());

} // namespace sdlfe

#endif
