/*
 * Draws the setup screen's buttons each frame. draw_buttons finds the one highlighted button and
 * hands every button to draw_button. draw_button sizes the label with label_px, then draws one of
 * three looks: underlined text for the text style, a solid accent plate for an enabled main
 * button, or a plain plate from the theme's button picture or its fill colours. The label is then
 * centred on the button, or raised above a smaller detail line when the button has one.
 */
#include "orvex/sdl/paint.h"
#include "orvex/sdl/text/text_layout.h"
#include "orvex/setup/screen/screen.h"
#include "orvex/setup/draw/screen_drawing.h"

#include <SDL3/SDL_render.h>

#include <cstddef>

namespace orvex::sdl::detail {

namespace {

// The smallest label size: a longer label overflows its button instead.
constexpr int kLeastLabelPx = 11;
// How bright the button picture is drawn: focused, enabled, disabled.
constexpr Uint8 kFocusedTint = 255;
constexpr Uint8 kEnabledTint = 215;
constexpr Uint8 kDisabledTint = 90;

int label_px(const Screen& screen, const Button& button)
{
    // The start size comes from the height: 50 or more gives 20, 38 to 49 gives 17, and less gives
    // 16. The loop then shrinks it one px at a time until the label is narrower than the width
    // less 15, stopping at kLeastLabelPx. For example, a 40-high button starts at 17.
    int px = button.h >= 50 ? 20 : button.h >= 38 ? 17 : 16;
    while (px > kLeastLabelPx && screen.bold.width(button.label, px) >= button.w - 15) {
        --px;
    }
    return px;
}

// A button drawn as underlined text, without a plate.
void draw_text_button(Screen& screen, const Button& button, int px, bool focused)
{
    const Theme& theme = *screen.theme;
    SDL_Color colour = theme.accent;
    if (focused) {
        colour = mix(theme.accent, theme.text_main, 1, 1);
        colour.a = 255;
    }
    const int cy = button.y + button.h / 2;
    draw_text(screen, screen.bold, button.label, px, colour, button.x, cy);
    // The underline sits 2 px below half the label's size and is exactly as wide as the label at
    // that size.
    fill_rect(screen.renderer, frect(button.x, cy + px / 2 + 2, screen.bold.width(button.label, px), 1), colour);
}

// The plate of a plain button, and of any disabled one: the theme's button
// picture tinted by the state, else the button fills.
void draw_plain_plate(Screen& screen, const Button& button, bool focused)
{
    const Theme& theme = *screen.theme;
    SDL_Renderer* renderer = screen.renderer;
    const SDL_FRect plate = frect(button.x, button.y, button.w, button.h);
    if (screen.button_art != nullptr) {
        // The picture is dimmed by colour modulation. Focus is checked first, so a focused button
        // always gets full brightness.
        const Uint8 tint = focused ? kFocusedTint : button.enabled ? kEnabledTint : kDisabledTint;
        SDL_SetTextureColorMod(screen.button_art, tint, tint, tint);
        const float corner = static_cast<float>(theme.button_art_corner);
        // A positive corner draws the picture as a nine-grid, so its corners keep their size when
        // the plate is stretched. Zero or less stretches the whole picture.
        if (theme.button_art_corner > 0) {
            SDL_RenderTexture9Grid(renderer, screen.button_art, nullptr, corner, corner, corner, corner, 1.0f, &plate);
        } else {
            SDL_RenderTexture(renderer, screen.button_art, nullptr, &plate);
        }
        if (focused) {
            outline_rect(renderer, plate, theme.accent);
        }
        return;
    }
    // Disabled wins over focused here, so a disabled button is always drawn with button_off.
    const SDL_Color fill = !button.enabled ? theme.button_off
                           : focused       ? mix(theme.button, theme.button_line, 2, 1)
                                           : theme.button;
    fill_rect(renderer, plate, fill);
    outline_rect(renderer, plate, focused ? theme.accent : theme.button_line);
}

void draw_button(Screen& screen, const Button& button, bool focused)
{
    const Theme& theme = *screen.theme;
    const int px = label_px(screen, button);
    if (button.style == ButtonStyle::text) {
        draw_text_button(screen, button, px, focused);
        return;
    }
    SDL_Color label = !button.enabled ? theme.text_dim : focused ? theme.accent : theme.button_text;
    // Only an enabled main button gets the accent plate. A disabled main button falls through to
    // the plain plate and so looks like any other disabled button.
    if (button.style == ButtonStyle::main && button.enabled) {
        const SDL_Color white{255, 255, 255, 255};
        fill_rect(screen.renderer, frect(button.x, button.y, button.w, button.h),
                  focused ? mix(theme.accent, white, 4, 1) : theme.accent);
        label = theme.on_accent;
    } else {
        draw_plain_plate(screen, button, focused);
    }

    const int cx = button.x + button.w / 2;
    const int cy = button.y + button.h / 2;
    // Without detail, the label is centred 1 px below the middle. With detail, the label sits 10
    // px above the middle and the 13 px detail 10 px below it, each cut to the width less 20.
    if (button.detail.empty()) {
        draw_text(screen, screen.bold, button.label, px, label, cx, cy + 1, 0);
        return;
    }
    draw_text(screen, screen.bold, fit_text(screen.bold, button.label, px, button.w - 20, 0), px, label, cx, cy - 10,
              0);
    draw_text(screen, screen.medium, fit_text(screen.medium, button.detail, 13, button.w - 20, 0), 13,
              button.enabled ? theme.text_dim : theme.button_off, cx, cy + 10, 0);
}

} // namespace

void draw_buttons(Screen& screen)
{
    // A negative focus_index falls back to the hovered button, so keyboard focus overrides the
    // mouse.
    const std::int32_t highlighted = screen.focus_index >= 0 ? screen.focus_index : screen.hover_index;
    for (std::size_t i = 0; i < screen.buttons.size(); ++i) {
        const Button& button = screen.buttons[i];
        // A disabled button takes no focus, so it is drawn as not focused.
        const bool focused = static_cast<std::int32_t>(i) == highlighted && button.enabled;
        draw_button(screen, button, focused);
    }
}

} // namespace orvex::sdl::detail
