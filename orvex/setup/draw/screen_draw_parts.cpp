#include "orvex/sdl/paint.h"
#include "orvex/sdl/pictures/picture_fit.h"
#include "orvex/sdl/text/text_layout.h"
#include "orvex/setup/screen/screen.h"
#include "orvex/setup/draw/screen_drawing.h"
#include "orvex/setup/words/upper_case.h"
#include "orvex/text/saturating.h"

#include <SDL3/SDL_render.h>

#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

namespace orvex::sdl {

namespace {

// The smallest title size: a longer title overflows instead.
constexpr int kLeastTitlePx = 14;

// What the progress panel shows, copied once per frame.
struct ProgressTexts {
    std::string heading;
    std::string subheading;
    Progress progress;
};

// The job's subtitle with the part from its first "From " on replaced by
// the progress detail, which names the source now in use; the whole
// subtitle when it has no "From " (or is too short to hold one).
std::string subheading_with(const std::string& subtitle, const std::string& detail)
{
    if (detail.empty()) {
        return subtitle;
    }
    const std::size_t from = subtitle.find("From ");
    if (subtitle.size() <= 4 || from == std::string::npos) {
        return detail;
    }
    return subtitle.substr(0, from) + detail;
}

} // namespace

void Screen::draw_header(int width, int height, int logo_size, int title_px)
{
    const SDL_FRect bar = frect(0, 0, width, height);
    if (header != nullptr) {
        SDL_RenderTexture(renderer, header, nullptr, &bar);
    } else {
        fill_rect(renderer, bar, theme->header);
    }
    fill_rect(renderer, frect(0, height, width, 1), theme->line);

    const std::string title = theme->title.empty() ? upper_case(game->name) : theme->title;
    int x = 24;
    if (logo != nullptr) {
        const SDL_FRect place = fit_into(logo, frect(24, (height - logo_size) / 2, logo_size, logo_size));
        SDL_RenderTexture(renderer, logo, nullptr, &place);
        x = logo_size + 38;
    }
    // The full window keeps room at the right for its top button.
    const int room = width - x - (small_window ? 24 : 160);
    int px = title_px;
    while (px > kLeastTitlePx && bold.width(title, px) > room) {
        --px;
    }
    if (small_window) {
        detail::draw_text(*this, bold, title, px, theme->text_main, x, height / 2);
        return;
    }
    detail::draw_text(*this, bold, title, px, theme->text_main, x, height / 2 - 9);
    const char* subtitle = options.in_use.empty() ? "SETUP  \xC2\xB7  THE GAME NEEDS ITS ORIGINAL FILES"
                                                  : "SETUP  \xC2\xB7  GAME FILES";
    detail::draw_text(*this, bold, subtitle, 13, theme->accent, x + 1, height / 2 + 15);
}

void Screen::draw_panel(int y, int height, const std::string& title)
{
    const SDL_FRect box = frect(204, y, 732, height);
    fill_rect(renderer, box, theme->panel);
    outline_rect(renderer, box, theme->line);
    detail::draw_text(*this, bold, title, 14, theme->accent, 220, y + 18);
}

void Screen::draw_progress(int x, int y, int width, bool compact)
{
    ProgressTexts texts;
    if (work) {
        {
            const std::lock_guard<std::mutex> lock(work->mutex);
            texts.progress = work->progress;
        }
        texts.heading = work->title;
        texts.subheading = subheading_with(work->subtitle, texts.progress.detail);
    } else if (state == State::asking) {
        texts.heading = "GETTING THE ORIGINAL GAME FILES";
        texts.subheading = "Asking the game's catalog...";
    } else if (state == State::needs_ask) {
        texts.heading = "GETTING READY";
        texts.subheading = "Asking the game's catalog for the other games' files...";
    }

    const int heading_px = compact ? 20 : 26;
    detail::draw_text(*this, bold, fit_text(bold, texts.heading, heading_px, width, 0), heading_px, theme->accent, x,
                      y);
    detail::draw_text(*this, medium, fit_text(medium, texts.subheading, 14, width, 3), 14, theme->text_dim, x,
                      y + 26);

    const SDL_FRect bar = frect(x, y + 46, width - 56, 14);
    fill_rect(renderer, bar, theme->background);
    outline_rect(renderer, bar, theme->line);
    // The Work keeps its fraction finite and within ±1000; one set on the
    // record directly is held the same way here.
    const double fraction = kept_fraction(texts.progress.fraction);
    const float filled = static_cast<float>(width - 58) * static_cast<float>(orvex::fraction_0_to_1(fraction));
    if (filled > 0) {
        fill_rect(renderer, SDL_FRect{static_cast<float>(x + 1), static_cast<float>(y + 47), filled, 12.0f},
                  theme->accent);
    }
    char percent[32];
    std::snprintf(percent, sizeof percent, "%ld%%", std::lround(100 * fraction));
    detail::draw_text(*this, bold, percent, 15, theme->text_main, x + width, y + 53, 1);

    detail::draw_text(*this, medium, fit_text(medium, texts.progress.title, 15, width, 0), 15, theme->text_main, x,
                      y + 80);
    detail::draw_text(*this, medium, fit_text(medium, texts.progress.line, 13, width, 0), 13, theme->text_dim, x,
                      y + 100);
}

} // namespace orvex::sdl
