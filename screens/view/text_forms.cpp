// The small texts made from plain values: capitals, joined card lines, version
// and found lines.
#include "screens/view/text_forms.h"

#include "upgrades/versions.h"

#include <cctype>

namespace sdlfe {

// Characters pass through unsigned char, so bytes above 127 never reach toupper as negative
// values. Only the first byte changes.
std::string capitalise(std::string text)
{
    if (!text.empty()) {
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    }
    return text;
}

std::string in_capitals(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// Lines join with ": ", or with a single space after a line ending in ":". An empty text so far
// gets no separator, so {"a", "b"} gives "a: b" and {"Found:", "x"} gives "Found: x".
std::string join_lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0 && !text.empty()) {
            text += text.back() == ':' ? " " : ": ";
        }
        text += lines[i];
    }
    return text;
}

std::string version_line(const std::string& tag)
{
    // An empty or "unknown" tag gives no line; otherwise the text ends in ", " so the caller can
    // append to it.
    if (tag.empty() || tag == "unknown") {
        return "";
    }
    return "Version " + upgrades::update::version_of_tag(tag) + ", ";
}

std::string lacks_text(const std::string& name, bool no_music, bool no_other, const std::string& word)
{
    // For example, "Quillmoor" with word "movies" and both flags set gives "Quillmoor · no music
    // or movies".
    if (no_music && no_other) {
        return name + " \u00b7 no music or " + word;
    }
    if (no_music) {
        return name + " \u00b7 no music";
    }
    if (no_other) {
        return name + " \u00b7 no " + word;
    }
    return name;
}

std::string data_program_text(const std::string& data_version, const std::string& program_version)
{
    std::string text;
    // Each part ends in ", ", e.g. "data 1.2, program 3.0, ".
    if (data_version == "unknown") {
        text = "data unknown (a mod?), ";
    } else if (!data_version.empty()) {
        text = "data " + data_version + ", ";
    }
    if (!program_version.empty()) {
        text += "program " + program_version + ", ";
    }
    return text;
}

std::vector<std::string> found_lines(const std::string& found, const std::string& folder)
{
    std::string text = found;
    // Trailing commas and spaces are trimmed, such as the ", " that data_program_text leaves.
    while (!text.empty() && (text.back() == ',' || text.back() == ' ')) {
        text.pop_back();
    }
    std::vector<std::string> lines;
    // The text splits at its first ": " only, so "Korvath 3: data 1.2, " gives "Korvath 3" and
    // "data 1.2". The folder is always added last, so there are two or three lines.
    const std::size_t split = text.find(": ");
    if (split != std::string::npos) {
        lines.push_back(text.substr(0, split));
        lines.push_back(text.substr(split + 2));
    } else {
        lines.push_back(text);
    }
    lines.push_back(folder);
    return lines;
}

} // namespace sdlfe
