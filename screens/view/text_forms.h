// The small texts made from plain values that the cards, the game page and the
// screen model share: capitals, joined card lines, version and found lines.
#ifndef SCREENS_VIEW_TEXT_FORMS_H
#define SCREENS_VIEW_TEXT_FORMS_H

#include <string>
#include <vector>

namespace sdlfe {

// The text with its first character upper-cased.
std::string capitalise(std::string text);
// Every byte through toupper, as job titles and headings are written.
std::string in_capitals(std::string text);
// A card's lines as one text: "A: B", or "A B" after a ':'.
std::string join_lines(const std::vector<std::string>& lines);
// "Version 1.2, " of a tag; empty for none or "unknown".
std::string version_line(const std::string& tag);
// The name, then " · no music", " · no " and the word, or both.
std::string lacks_text(const std::string& name, bool no_music, bool no_other, const std::string& word);
// "data 1.2, program v1.0.3, " and the like.
std::string data_program_text(const std::string& data_version, const std::string& program_version);
// A found text split into card lines, the folder last.
std::vector<std::string> found_lines(const std::string& found, const std::string& folder);

} // namespace sdlfe

#endif
