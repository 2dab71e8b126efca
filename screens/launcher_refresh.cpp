/*
 * Draws the launcher's frames. refresh hands the current model to the UI and lays it out.
 * on_window_event redraws and presents during a live resize. screenshot renders one frame into an
 * 854 by 480 target texture, saves it as a BMP, then lays the window out again.
 */
#include "screens/launcher.h"

#include "ui/backends/save_picture.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_render.h>
#include <SDL3/SDL_surface.h>
#include <SDL3/SDL_video.h>

namespace sdlfe {

void Launcher::refresh()
{
    if (view.hover_check && view.focus < 0) {
        // Hover follows the pointer only while no focus is set (focus below 0).
        view.hover = ui.button_at_pointer();
    }
    const int selected = view.selected_button();
    ui.set_model(model(), selected);
    if (ui.update()) {
        // The pixel ratio changed: the texts are prepared again for it.
        ui.set_model(model(), selected);
        ui.update();
    }
    view.dirty = false;
}

bool Launcher::on_window_event(void* user, SDL_Event* event)
{
    auto* launcher = static_cast<Launcher*>(user);
    // Only an exposed event for this launcher's own window, with data1 equal to 1 and both
    // renderer and window present, is drawn. The watch returns true for every event.
    if (event->type == SDL_EVENT_WINDOW_EXPOSED && event->window.data1 == 1 && launcher->renderer != nullptr &&
        launcher->window != nullptr && event->window.windowID == SDL_GetWindowID(launcher->window)) {
        launcher->refresh();
        launcher->ui.render();
        SDL_RenderPresent(launcher->renderer);
    }
    return true;
}

void Launcher::screenshot(const std::string& path)
{
    SDL_Texture* target = renderer != nullptr
                              ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 854, 480)
                              : nullptr;
    if (renderer != nullptr) {
        // Drawing goes into the texture so the saved picture has the fixed size; if the texture
        // could not be made, the target is set to null, which is the window.
        SDL_SetRenderTarget(renderer, target);
    }
    refresh();
    ui.render();
    if (target != nullptr) {
        SDL_Surface* pixels = SDL_RenderReadPixels(renderer, nullptr);
        SDL_SetRenderTarget(renderer, nullptr);
        if (pixels != nullptr) {
            // The pixels read back are converted to XRGB8888 before saving, which drops the alpha
            // channel.
            SDL_Surface* flat = SDL_ConvertSurface(pixels, SDL_PIXELFORMAT_XRGB8888);
            if (flat != nullptr) {
                save_bmp(flat, path);
                SDL_DestroySurface(flat);
            }
            SDL_DestroySurface(pixels);
        }
        SDL_DestroyTexture(target);
    } else if (renderer != nullptr) {
        SDL_SetRenderTarget(renderer, nullptr);
    }
    // A second refresh lays the UI out again after the off-screen draw.
    refresh();
}

} // namespace sdlfe
