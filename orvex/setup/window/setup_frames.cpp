/*
 * Ends each pass of the setup window's run loop. It presents the frame, counts idle frames against
 * ORVEX_SETUP_FRAMES, saves the ORVEX_SETUP_SHOT picture, opens a requested picker, and waits
 * before the next pass. A pass runs events, answers, draw, present, picker and wait, and stops as
 * soon as `finished` is set. A picker answer lands in the Screen's pick block, written here
 * directly for a scripted or unattended run or later by picker_answered, and take_pick_answer
 * reads it on a later pass.
 */
#include "orvex/setup/window/run_loop.h"

#include "orvex/sdl/picker.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_render.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_surface.h>
#include <SDL3/SDL_timer.h>

#include <cstring>
#include <mutex>
#include <string>

namespace orvex::sdl {

namespace {

// The file picker's one filter; it outlives every dialog.
const SDL_DialogFileFilter kAnyFile = {"Your copy: a download, an image or any file of the game", "*"};

// A frame counts toward the limit only while nothing runs behind it; a
// preview's frames always count.
bool busy(const Screen& screen)
{
    // Because a preview is never busy, its frames count even while something runs, so it ends at
    // the limit regardless.
    if (!screen.preview_name.empty()) {
        return false;
    }
    return screen.work != nullptr || screen.catalog_asking || screen.needs_asking;
}

// Saves the drawn frame and ends the run, whether or not it was saved.
void shot_step(Screen& screen, const FrameRun& frames)
{
    if (frames.shot.empty()) {
        return;
    }
    // The whole target, letterbox included: with a logical size set, a read
    // of "everything" gives only the logical area, a pixel short where the
    // scale is not whole.
    int logical_w = 0;
    // The presentation is saved and restored around the read, so later frames keep their
    // letterbox.
    int logical_h = 0;
    SDL_RendererLogicalPresentation mode = SDL_LOGICAL_PRESENTATION_DISABLED;
    SDL_GetRenderLogicalPresentation(screen.renderer, &logical_w, &logical_h, &mode);
    SDL_SetRenderLogicalPresentation(screen.renderer, 0, 0, SDL_LOGICAL_PRESENTATION_DISABLED);
    SDL_Surface* surface = SDL_RenderReadPixels(screen.renderer, nullptr);
    SDL_SetRenderLogicalPresentation(screen.renderer, logical_w, logical_h, mode);
    // The pixels are read before present, while the drawn frame is still in the back buffer.
    const bool saved = surface != nullptr && SDL_SaveBMP(surface, frames.shot.c_str());
    if (saved) {
        screen.log("shot %s", frames.shot);
    } else {
        screen.log("shot %s failed: %s", frames.shot, SDL_GetError());
    }
    SDL_DestroySurface(surface);
    screen.finished = true;
}

void end_at_limit(Screen& screen, const FrameRun& frames)
{
    screen.log("frames %s: ended", std::to_string(frames.counted));
    if (screen.work) {
        screen.work->cancel.exchange(true);
    }
    screen.finished = true;
}

} // namespace

void present_frame(Screen& screen, FrameRun& frames)
{
    // Busy frames are presented but not counted. With no limit the shot is still taken while busy;
    // with a limit the run ends only if the count already reached it.
    if (busy(screen)) {
        if (frames.limit == 0) {
            shot_step(screen, frames);
            SDL_RenderPresent(screen.renderer);
            return;
        }
        SDL_RenderPresent(screen.renderer);
        if (frames.counted >= frames.limit) {
            end_at_limit(screen, frames);
        }
        return;
    }
    // Example with a limit of 3: the first two idle frames are only presented. On the third, 2 + 1
    // is not below 3, so the shot is taken, counted becomes 3 and the run ends. With limit 0,
    // every idle frame reaches the shot, so a set shot ends the run on the first idle frame.
    if (frames.limit > 0 && frames.counted + 1 < frames.limit) {
        SDL_RenderPresent(screen.renderer);
        ++frames.counted;
        return;
    }
    shot_step(screen, frames);
    SDL_RenderPresent(screen.renderer);
    ++frames.counted;
    if (frames.limit > 0 && frames.counted >= frames.limit) {
        end_at_limit(screen, frames);
    }
}

void open_picker(Screen& screen)
{
    // Cleared first, so the picker opens only once per request.
    screen.pick_open_needed = false;
    screen.pick_asked_at = SDL_GetTicksNS();
    screen.log("the %s picker asked for", screen.want_folder ? "folder" : "file");
    const char* scripted = SDL_getenv("ORVEX_SETUP_PICKER");
    // "cancel" answers as cancelled, and "path:" answers with the rest of the value as the pick.
    // Any other value falls through to a real picker.
    if (scripted != nullptr && std::strcmp(scripted, "cancel") == 0) {
        const std::lock_guard<std::mutex> lock(screen.pick.mutex);
        screen.pick.answered = true;
        screen.pick.cancelled = true;
        return;
    }
    if (scripted != nullptr && std::strncmp(scripted, "path:", 5) == 0) {
        const std::lock_guard<std::mutex> lock(screen.pick.mutex);
        screen.pick.answered = true;
        // For example, "path:/tmp/a.zip" answers with "/tmp/a.zip".
        screen.pick.path = scripted + 5;
        return;
    }
    PickerAsk ask;
    ask.kind = screen.want_folder ? 1 : 0;
    ask.filters = screen.want_folder ? nullptr : &kAnyFile;
    ask.filter_count = screen.want_folder ? 0 : 1;
    ask.callback = picker_answered;
    // The block outlives the Screen: a dialog that answers after the run
    // ended writes where nobody reads any more.
    ask.userdata = &screen.pick;
    ask.window = screen.window;
    // The callback gets a list holding only null, which SDL's dialog callbacks take as a cancel,
    // so the pick is answered as cancelled without any dialog.
    if (unattended()()) {
        const char* const none[] = {nullptr};
        ask.callback(ask.userdata, none, -1);
        screen.log("no picker in a run no player is at: cancelled");
        return;
    }
    picker_opener()(ask);
}

void wait_a_little(const Screen& screen)
{
    // Unlike busy, this ignores a preview: a preview's running work still makes the wait below a
    // sleep.
    const bool running = screen.work != nullptr || screen.catalog_asking || screen.needs_asking;
    // Headless runs never wait for events. They sleep 1 ms only when busy, so an idle or preview
    // run loops at once.
    if (screen.options.headless) {
        if (busy(screen)) {
            SDL_Delay(1);
        }
        return;
    }
    // While something runs or a pick is pending, a fixed 16 ms sleep keeps answers polled about
    // sixty times a second. Otherwise the loop sleeps until an event arrives or 16 ms pass.
    if (running || screen.pick_pending) {
        SDL_Delay(16);
        return;
    }
    SDL_WaitEventTimeout(nullptr, 16);
}

void run_loop(Screen& screen, FrameRun& frames)
{
    while (!screen.finished) {
        take_events(screen);
        // Stopping here keeps a finished run from drawing and presenting one more frame.
        if (screen.finished) {
            break;
        }
        take_answers(screen);
        if (screen.finished) {
            break;
        }
        screen.draw();
        present_frame(screen, frames);
        if (screen.pick_open_needed && !screen.finished) {
            open_picker(screen);
        }
        wait_a_little(screen);
    }
}

} // namespace orvex::sdl
