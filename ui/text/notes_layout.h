#ifndef UI_TEXT_NOTES_LAYOUT_H
#define UI_TEXT_NOTES_LAYOUT_H

#include "ui/text/text.h"

#include <string>
#include <vector>

namespace sdlfe {

// How the notes page is laid out, in the page's layout units.
struct NotesLayout {
    int size = 14;      // font size of the notes' paragraphs
    int gap = 14;       // space below each paragraph but the last
    int width = 470;    // width the paragraphs are wrapped to
    int status_y = 0;   // top of the status line below the notes
    int disc_y = -1;    // top of ADD FROM MY DISC, -1 when the page has none
    int ok_y = 384;     // top of OK
    bool fits = false;  // the notes and the status line end above the buttons
};

// The space below a paragraph at a font size.
int notes_gap(int size);

// Chooses the notes' font size and wrap width, largest first, so that the
// paragraphs and the status line below them end above the page's first
// button. All measures are in `title`'s family. With the disc button, one
// status line is reserved even for an empty status. When nothing fits, the
// smallest size stands with fits false.
NotesLayout lay_out_notes(const Text& title, const std::vector<std::string>& paragraphs,
                          const std::string& status, bool disc_button);

} // namespace sdlfe

#endif
