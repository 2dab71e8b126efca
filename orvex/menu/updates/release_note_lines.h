// A release's notes, as the UPDATES page shows them: the body's lines with
// headings told apart, bullets made round, and the markdown marks that
// would show as text taken out.
#ifndef ORVEX_MENU_UPDATES_RELEASE_NOTE_LINES_H
#define ORVEX_MENU_UPDATES_RELEASE_NOTE_LINES_H

#include <string>
#include <string_view>
#include <vector>

namespace orvex::sdl {

struct ReleaseNoteLine {
    bool heading = false;
    std::string text;
};

// The body cut at each line feed. Each piece loses its trailing CRs and
// blanks and its leading blanks; a piece that begins with "#" loses its run
// of "#" and blanks and is a heading; one that begins with "* " or "- "
// becomes "• " and the rest. Then every "**", every "__" and every "`" goes.
// Pieces left empty are dropped.
std::vector<ReleaseNoteLine> release_note_lines(std::string_view body);

} // namespace orvex::sdl

#endif
