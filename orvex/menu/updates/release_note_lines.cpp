/*
 * Turns a release's markdown body into the lines the UPDATES page draws, one piece per line feed,
 * following the rules set out beside its declaration. Each piece is trimmed and classed as a
 * heading, a bullet or plain text, and any piece that ends up empty is dropped.
 */
#include "orvex/menu/updates/release_note_lines.h"

#include "orvex/text/replace_all.h"

namespace orvex::sdl {

std::vector<ReleaseNoteLine> release_note_lines(std::string_view body)
{
    std::vector<ReleaseNoteLine> lines;
    std::size_t start = 0;
    // Testing with "<=" lets the piece after the last line feed, or an empty body, be looked at.
    // Moving start past the size is what ends the loop.
    while (start <= body.size()) {
        const std::size_t end = body.find('\n', start);
        std::string_view piece = body.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? body.size() + 1 : end + 1;

        const std::size_t last = piece.find_last_not_of("\r ");
        // Pieces made only of CRs and blanks are skipped here. What is left always holds a
        // non-blank byte, so the prefix search below always finds one and front() has a byte to
        // read.
        if (last == std::string_view::npos) {
            continue;
        }
        piece = piece.substr(0, last + 1);
        piece.remove_prefix(piece.find_first_not_of(' '));

        ReleaseNoteLine line;
        if (piece.front() == '#') {
            // "## Fixes" gives the heading "Fixes". A piece of only "#" marks and blanks gives
            // empty text, which is dropped further down.
            const std::size_t text = piece.find_first_not_of("# ");
            line.heading = true;
            line.text = text == std::string_view::npos ? std::string() : std::string(piece.substr(text));
        } else if (piece.size() >= 2 && (piece.starts_with("* ") || piece.starts_with("- "))) {
            line.text = "\xE2\x80\xA2 " + std::string(piece.substr(2));
        } else {
            line.text = std::string(piece);
        }
        orvex::replace_all(line.text, "**", "");
        orvex::replace_all(line.text, "__", "");
        orvex::replace_all(line.text, "`", "");
        if (!line.text.empty()) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

} // namespace orvex::sdl
