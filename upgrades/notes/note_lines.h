// A release body in Markdown made into the plain lines the notes pages
// draw: headings, paragraphs and list items kept, the parts that only serve
// the code host's web page dropped, and the marks the launcher's text layer
// cannot draw removed. Bodies come from the network: both functions take
// time in proportion to the text, whatever it holds. No state; any thread.
#ifndef UPGRADES_NOTES_NOTE_LINES_H
#define UPGRADES_NOTES_NOTE_LINES_H

#include <string>
#include <vector>

namespace upgrades::update {

// One display line of a release body.
struct BodyLine {
    int kind = 0;      // 0 a paragraph, 1 a heading, 2 a list item, 3 a gap
    std::string text;  // plain text; empty for a gap
};

// The text's lines without Markdown marks: "## Title" -> "Title";
// "- item" -> "\u2022 item" (four spaces before it when indented by two or
// more); "[text](address)" -> "text"; "**", "`" and a lone "*" or "_"
// dropped unless both neighbours are letters or digits (snake_case, 2*3).
// Runs of blank lines become one empty line; none at the start or the end.
std::vector<std::string> markdown_lines(const std::string& text);

// The display lines of a release body: continuation lines joined to their
// paragraph or list item, a gap before a heading and before a block that
// followed a blank line. Sections headed "Download..." or "Before you
// install..." are dropped with their deeper headings, and so is any
// paragraph or item naming SHA256SUMS or holding a bold "Reporting a bug".
std::vector<BodyLine> body_lines(const std::string& body);

} // namespace upgrades::update

#endif
