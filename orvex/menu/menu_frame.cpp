/*
 * Runs once each game frame: it passes the settings' log lines on, takes the start-up update
 * check, sends scripted keys, steps the corner note, and polls the files check and the game's
 * hooks. It then redraws the menu or the corner note onto the canvas only when something marked it
 * dirty, and hands the canvas to the frame hook.
 */
#include "orvex/menu/menu_impl.h"

#include <SDL3/SDL_render.h>

namespace orvex::sdl {

void GameMenu::Impl::frame()
{
    log_settings_lines();
    // exchange clears the flag that the live refresh set, so one finished refresh causes exactly
    // one redraw.
    if (live_done.exchange(false)) {
        dirty = true;
    }
    // A finished update closes the menu and restarts the game: its hooks
    // may end the menu here.
    const std::weak_ptr<const bool> alive = life;
    take_start_check();
    if (alive.expired()) {
        return;
    }
    const std::uint64_t now = now_ms();
    test_keys(now);
    if (corner_shown) {
        corner_step(now);
    }

    if (files_check) {
        if (files_check->done.load() && files_check->thread.joinable()) {
            log_check();
        } else if (!files_check->done.load() && shown && tab == 3 && now - check_drawn_at >= 200) {
            const std::lock_guard<std::mutex> hold(files_check->lock);
            if (files_check->count_done != check_drawn) {
                dirty = true;
                check_drawn_at = now;
            }
        }
    }

    if (shown) {
        // Items added since the last frame start as available; a change in any item's answer, or
        // in whether the game runs, causes a redraw.
        item_available.resize(hooks.items.size(), true);
        for (std::size_t i = 0; i < hooks.items.size(); ++i) {
            const bool available = hooks.items[i].available ? hooks.items[i].available() : true;
            if (available != item_available[i]) {
                item_available[i] = available;
                dirty = true;
            }
        }
        if (hooks.keeps_running_hook) {
            const bool running = hooks.keeps_running_hook();
            if (running != game_running) {
                game_running = running;
                dirty = true;
            }
        }
    }

    const int mode = shown ? 1 : corner_shown ? 2 : 0;
    if (mode == 0) {
        drawn_mode = 0;
        return;
    }
    if (!canvas()) {
        return;
    }
    // Moving from the corner note to the menu, or back, forces a full redraw even when nothing
    // else changed.
    if (mode != drawn_mode) {
        dirty = true;
    }
    if (dirty) {
        if (mode == 1) {
            lay_out();
            // density is pixels per window coordinate: a 1280-wide window on a 2560-pixel surface
            // gives 2, and with scale 1.5 the fonts and the renderer draw at 3.
            const float density = window_w > 0 ? static_cast<float>(pixel_w) / window_w : 1.0f;
            title_font.set_scale(density * scale);
            body_font.set_scale(density * scale);
            SDL_SetRenderScale(renderer, density * scale, density * scale);
            const SDL_Color veil = theme.veil;
            SDL_SetRenderDrawColor(renderer, veil.r, veil.g, veil.b, veil.a);
            SDL_RenderClear(renderer);
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            drawing = true;
            draw();
            drawing = false;
            SDL_RenderPresent(renderer);
        } else {
            draw_corner();
        }
        frame_serial += 1;
        dirty = false;
        drawn_mode = mode;
    }
    // The hook gets the canvas on every frame that shows the menu or the note, even when nothing
    // was redrawn; frame_serial rises only on redraws, so it tells a new picture from a repeated
    // one.
    if (hooks.frame_hook) {
        hooks.frame_hook(MenuFrame{canvas_surface->pixels, canvas_surface->w, canvas_surface->h,
                                   canvas_surface->pitch, frame_serial});
    }
}

} // namespace orvex::sdl
