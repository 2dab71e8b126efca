/*
 * Picks the notes page's paragraph size and wrap width from a table of rows, tried in order. For
 * each row it stacks the wrapped paragraphs from a fixed top and places the status line below
 * them. It stops at the first row whose paragraphs and status end above the first button. The
 * status is wrapped once at its own fixed size and width, and the disc button sets both the limit
 * and the status reservation.
 */
#include "ui/text/notes_layout.h"

#include <algorithm>

namespace sdlfe {

namespace {

struct NotesSize {
    int size = 0;
    int width = 0;
};

// First the width grows at size 14, then the size falls at the widest width; when no row fits, the
// loop ends on the last row.
constexpr NotesSize notes_sizes[] = {{14, 470}, {14, 600}, {14, 700}, {13, 700}, {12, 700}, {11, 700}};

constexpr int first_paragraph_y = 162;
constexpr int disc_button_y = 318;
constexpr int ok_button_y = 384;
constexpr int above_button = 6;
constexpr int status_size = 13;
constexpr int status_width = 480;
constexpr int status_space = 8;

} // namespace

int notes_gap(int size)
{
    if (size > 13) {
        return 14;
    }
    return size >= 12 ? 10 : 7;
}

NotesLayout lay_out_notes(const Text& title, const std::vector<std::string>& paragraphs,
                          const std::string& status, bool disc_button)
{
    const int status_lines = static_cast<int>(title.wrap(status, status_size, status_width).size());
    const int status_line_height = title.line_height(status_size);
    int extra_space = 0;
    int status_height = 0;
    int limit = 0;
    NotesLayout layout;
    layout.ok_y = ok_button_y;
    if (disc_button) {
        extra_space = status_space;
        // With the disc button, both the space above the status and one line of it are kept even
        // when the status is empty, and the limit is the disc button's top less 6.
        status_height = std::max(status_lines, 1) * status_line_height;
        limit = disc_button_y - above_button;
        layout.disc_y = disc_button_y;
    } else {
        extra_space = status_lines > 0 ? status_space : 0;
        status_height = status_lines * status_line_height;
        limit = ok_button_y - above_button;
        layout.disc_y = -1;
    }

    for (const NotesSize& row : notes_sizes) {
        layout.size = row.size;
        layout.width = row.width;
        layout.gap = notes_gap(row.size);
        const int line_height = title.line_height(row.size);
        int total = first_paragraph_y;
        for (const std::string& paragraph : paragraphs) {
            const int lines = static_cast<int>(title.wrap(paragraph, row.size, row.width).size());
            total += line_height * lines + layout.gap;
        }
        // The last paragraph has no gap below it. For example, paragraphs of 3 and 2 lines at line
        // height 18 and gap 14 give 162+68+50-14 = 266, and a non-empty status then starts at 274.
        total -= layout.gap;
        layout.status_y = total + extra_space;
        layout.fits = layout.status_y + status_height <= limit;
        if (layout.fits) {
            break;
        }
    }
    return layout;
}

} // namespace sdlfe
