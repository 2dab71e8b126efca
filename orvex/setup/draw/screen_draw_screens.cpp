/*
 * Draws the content of each setup state: the files screen with its three panels, the confirm
 * screen, the work screen's progress, the list of needed games, and the small window's question
 * about downloading them. Each function reads the Screen and its game, and places text at fixed
 * logical coordinates. Where a text's length varies, the height that draw_wrapped reports pushes
 * the later lines down. Long single lines are cut to the column with fit_text.
 */
#include "orvex/sdl/paint.h"
#include "orvex/sdl/text/text_layout.h"
#include "orvex/setup/words/needs_question.h"
#include "orvex/setup/screen/screen.h"
#include "orvex/setup/draw/screen_drawing.h"
#include "orvex/setup/words/source_words.h"
#include "orvex/setup/words/upper_case.h"
#include "orvex/update/originals/byte_size_text.h"
#include "orvex/update/originals/source_detail.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace orvex::sdl::detail {

namespace {

// The text shortened to width at px with Font::draw's placing.
void draw_fitted(Screen& screen, Font& font, const std::string& text, int px, SDL_Color colour, int x, int y,
                 int width, std::size_t keep = 0)
{
    draw_text(screen, font, fit_text(font, text, px, width, keep), px, colour, x, y);
}

const std::string& short_name_of(const Game& game)
{
    // A game without a short name uses its full name.
    return game.short_name.empty() ? game.name : game.short_name;
}

} // namespace

void draw_files_screen(Screen& screen)
{
    const Game& game = *screen.game;
    const Theme& theme = *screen.theme;
    const int used = draw_wrapped(screen.medium, screen.renderer, accepted_sources_text(game), 15,
                                  colour_word(theme.text_main), 204, 96, 732, -1);
    // The status goes 6 px below the wrapped sources text, going by the height draw_wrapped
    // reports.
    draw_status(screen, 15, 204, 102 + used, 732);

    screen.draw_panel(166, 92, "FOUND ON THIS COMPUTER");
    if (!screen.found_place.empty()) {
        draw_text(screen, screen.bold, "A COPY OF " + upper_case(game.name), 15, theme.good, 220, 202);
        draw_fitted(screen, screen.medium, screen.found_place, 14, theme.text_dim, 220, 226, 532, 3);
    } else {
        // searched tells apart a search that found nothing from one not yet run.
        draw_text(screen, screen.medium,
                  screen.searched ? "No copy was found on this computer." : "SEARCH AGAIN looks on this computer.", 15,
                  theme.text_dim, 220, 214);
    }

    screen.draw_panel(270, 108, "USE MY OWN COPY");
    draw_fitted(screen, screen.medium, "Pick " + pick_text(game) + ", or the folder it is installed in.", 15,
                theme.text_dim, 220, 308, 700);

    screen.draw_panel(390, 88, "DOWNLOAD THEM");
    if (!screen.offered.empty()) {
        draw_text(screen, screen.bold, "THE ORIGINAL GAME FILES", 15, theme.text_main, 220, 424);
        // Only the first offered source is described.
        draw_fitted(screen, screen.medium, source_detail(screen.offered.front()), 14, theme.text_dim, 220, 448, 512);
    } else {
        // An ask in progress wins. An answered ask with nothing offered says none is available,
        // and neither flag set means the game offers no download.
        const char* words = screen.catalog_asking  ? "Asking the game's catalog..."
                            : screen.catalog_asked ? "No download is available right now."
                                                   : "This game offers no download.";
        draw_text(screen, screen.medium, words, 15, theme.text_dim, 220, 436);
    }

    if (!screen.options.notice.empty()) {
        draw_wrapped(screen.medium, screen.renderer, screen.options.notice, 14, colour_word(theme.warning), 204, 500,
                     732, -1);
    }
}

void draw_confirm_screen(Screen& screen)
{
    const Theme& theme = *screen.theme;
    draw_text(screen, screen.bold, "USE THESE GAME FILES?", 22, theme.accent, 204, 108);
    const int used = draw_wrapped(screen.medium, screen.renderer, screen.confirm_text, 15,
                                  colour_word(theme.text_main), 204, 216, 732, -1);
    // plays_in_place picks the prefix. The path is cut to 692 px so that, together with the
    // prefix, the line stays near the 732 px column.
    const std::string where = (screen.plays_in_place ? "Played from " : "Into ") +
                              fit_text(screen.medium, screen.where_text, 15, 692, 3);
    // The line goes 10 px below the wrapped text but never lower than 312, which keeps it above
    // the status at 396. For example, used 60 gives 286, and used 120 is capped at 312.
    draw_text(screen, screen.medium, where, 15, theme.accent, 204, std::min(used + 226, 312));
    draw_status(screen, 15, 204, 396, 732);
}

void draw_work_screen(Screen& screen)
{
    screen.draw_progress(204, 116, 732, false);
    draw_text(screen, screen.medium, "Cancel stops within a file and changes nothing.", 14, screen.theme->text_dim, 204,
              392);
}

void draw_needs_screen(Screen& screen)
{
    const Game& game = *screen.game;
    const Theme& theme = *screen.theme;
    draw_fitted(screen, screen.bold, "WHAT " + upper_case(short_name_of(game)) + " NEEDS", 22, theme.accent, 204, 104,
                732);
    screen.draw_panel(124, 58, upper_case(game.name));
    draw_fitted(screen, screen.medium, "Found: " + screen.result_place, 14, theme.result, 220, 160, 700);

    int y = 194;
    for (std::size_t i = 0; i < screen.rows.size(); ++i) {
        const NeedRow& row = screen.rows[i];
        const bool found = !row.place.empty();
        // Rows are matched with game.needs by index, and a row past the end of needs gets an empty
        // name.
        const std::string name = i < game.needs.size() ? game.needs[i].need_name : std::string();
        screen.draw_panel(y, found ? 58 : 104, upper_case(name));
        if (found) {
            draw_fitted(screen, screen.medium, "Found: " + row.place, 14, theme.result, 220, y + 42, 700);
        } else {
            draw_fitted(screen, screen.medium, "Missing: " + row.note, 14, theme.warning, 220, y + 42, 700);
        }
        // A found row has a 58-high panel and steps y by 68. A missing row has a 104-high panel
        // and steps by 114, leaving 10 px between panels. For example, one found row and one
        // missing row put the status at 194 + 68 + 114 + 2 = 378.
        y += found ? 68 : 114;
    }
    draw_status(screen, 14, 204, y + 2, 572);
}

void draw_needs_question(Screen& screen)
{
    const Theme& theme = *screen.theme;
    draw_text(screen, screen.bold, "MORE GAME FILES NEEDED", 20, theme.accent, 24, 86);
    const int used = draw_wrapped(screen.medium, screen.renderer, needs_question(screen), 15,
                                  colour_word(theme.text_main), 24, 108, 552, -1);

    // The catalog's sizes come from outside: their sum must not wrap.
    std::uint64_t total = 0;
    std::string note;
    for (const NeedRow& row : screen.rows) {
        // Only rows still missing and with at least one source count, and only their first source
        // is used.
        if (!row.place.empty() || row.sources.empty()) {
            continue;
        }
        const orvex::OriginalSource& first = row.sources.front();
        // The sum saturates: when first.size exceeds what is left below the uint64 maximum, the
        // total stays at the maximum instead of wrapping.
        total = first.size > std::numeric_limits<std::uint64_t>::max() - total
                    ? std::numeric_limits<std::uint64_t>::max()
                    : total + first.size;
        // The first non-empty note among the counted rows is the one shown.
        if (note.empty()) {
            note = first.note;
        }
    }
    std::string line = byte_size_text(total);
    if (!note.empty()) {
        line += "  \xC2\xB7  from " + note;
    }
    // The size line follows the wrapped question 14 px below it, capped at 190.
    draw_text(screen, screen.medium, line, 14, theme.text_dim, 24, std::min(used + 122, 190));
}

} // namespace orvex::sdl::detail
