/*
 * Finds font faces from comma-separated family lists and widens narrow spaces through RmlUi's font
 * engine. font_face asks the engine for each trimmed name in turn and takes the first face it has.
 * widen_spaces checks the face's size and space width before rewriting the spaces. widened_width
 * measures the rewritten text, so the fitting code measures the same text it shows.
 */
#include "ui/text/space_widening.h"

#include <string_view>

namespace sdlfe {

namespace {

int string_width(Rml::FontFaceHandle face, const std::string& text)
{
    Rml::FontEngineInterface* engine = Rml::GetFontEngineInterface();
    // Face 0 is the "none" handle from font_face, so it measures 0 wide, and a comparison against
    // any room of 0 or more sees the text as fitting.
    if (face == 0 || engine == nullptr) {
        return 0;
    }
    return engine->GetStringWidth(face, text, Rml::TextShapingContext{});
}

// Strips spaces and both kinds of quote mark from each end, so "'title'" and " title" both give
// title.
std::string_view trimmed_name(std::string_view name)
{
    while (!name.empty() && (name.front() == ' ' || name.front() == '"' || name.front() == '\'')) {
        name.remove_prefix(1);
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '"' || name.back() == '\'')) {
        name.remove_suffix(1);
    }
    return name;
}

} // namespace

Rml::FontFaceHandle font_face(const std::string& families, int size)
{
    Rml::FontEngineInterface* engine = Rml::GetFontEngineInterface();
    if (engine == nullptr || size < 1) {
        return 0;
    }
    std::string_view rest = families;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view name = trimmed_name(rest.substr(0, comma));
        // After the last comma, rest becomes empty and the loop ends. Empty names, such as the one
        // between the commas of "title,,body" or after a trailing comma, are skipped.
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        if (name.empty()) {
            continue;
        }
        const Rml::FontFaceHandle face = engine->GetFontFaceHandle(
            std::string(name), Rml::Style::FontStyle::Normal, Rml::Style::FontWeight::Normal, size);
        if (face != 0) {
            return face;
        }
    }
    return 0;
}

std::string widen_spaces(Rml::FontFaceHandle face, const std::string& text)
{
    Rml::FontEngineInterface* engine = Rml::GetFontEngineInterface();
    if (face == 0 || engine == nullptr || text.find(' ') == std::string::npos) {
        return text;
    }
    const int size = engine->GetFontMetrics(face).size;
    // For example, at size 15 a 2-pixel space gives 10 < 15 and is widened, while a 3-pixel space
    // gives 15, which is not less, and the text is kept. Faces of 24 pixels and up are never
    // widened.
    if (size < 1 || size > 23 || 5 * string_width(face, " ") >= size) {
        return text;
    }
    std::string wide;
    // Each space grows to three bytes, so twice the length is enough when at most half the bytes
    // are spaces; longer results just grow the string.
    wide.reserve(text.size() * 2);
    for (const char c : text) {
        if (c == ' ') {
            wide += "\xC2\xA0 ";
        } else {
            wide += c;
        }
    }
    return wide;
}

int widened_width(Rml::FontFaceHandle face, const std::string& text)
{
    return string_width(face, widen_spaces(face, text));
}

} // namespace sdlfe
