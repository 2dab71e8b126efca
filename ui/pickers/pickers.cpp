/*
 * Drives one file or folder picker request at a time. want_file or want_folder resets the shared
 * answer block and arms the request. open then answers it from a script, answers it at once in an
 * unattended run, or hands it to the kit's dialog opener. take collects the answer on the main
 * thread once the block has been filled. Every read and write of the block here happens under its
 * mutex, and timings since the request are logged for the focus change and for the answer.
 */
#include "ui/pickers/pickers.h"

#include "orvex/sdl/picker.h"
#include "startup/program_paths.h"

#include <SDL3/SDL_timer.h>

#include <cstdio>
#include <cstring>

namespace sdlfe {

namespace pickers_detail {

// Runs during static initialisation, so the kit's unattended check reports the launcher's
// hands-off flag before any picker opens.
const bool hooked = [] {
    orvex::sdl::unattended() = [] { return hands_off(); };
    return true;
}();

} // namespace pickers_detail

namespace {

// The purpose whose file picker starts at the open game's usual place.
constexpr int purpose_link_copy = 180;

} // namespace

Picker::Picker()
    : answer_(orvex::sdl::new_picker_answer())
{
}

void Picker::reset_answer(int purpose)
{
    std::lock_guard<std::mutex> lock(answer_->mutex);
    answer_->purpose = purpose;
    answer_->path.clear();
    answer_->answered = false;
    answer_->cancelled = false;
}

void Picker::want_file(int purpose, PickerFilters filters)
{
    reset_answer(purpose);
    wanted_ = true;
    focus_taken_ = false;
    // While notice_ is set, take returns nothing; only open clears it.
    notice_ = true;
    folder_ = false;
    filters_ = filters.filters;
    filter_count_ = filters.count;
    per_game_ = purpose == purpose_link_copy;
}

void Picker::want_folder(int purpose)
{
    reset_answer(purpose);
    wanted_ = true;
    focus_taken_ = false;
    notice_ = true;
    // Only a file picker for purpose_link_copy starts at a game's place, so a folder request
    // clears per_game_.
    folder_ = true;
    per_game_ = false;
}

double Picker::ms_since_asked() const
{
    // Ticks are in nanoseconds, so dividing by 1e6 gives milliseconds; for example, 2,500,000 ns
    // is 2.5 ms.
    return static_cast<double>(SDL_GetTicksNS() - asked_at_) / 1e6;
}

void Picker::open(SDL_Window* window, const pickers_detail::PlaceGame* page_game,
                  const std::function<void(const std::string&)>& screenshot, const ScriptedRun& script)
{
    if (script.picker_shot && screenshot) {
        screenshot(*script.picker_shot);
    }
    notice_ = false;
    asked_at_ = SDL_GetTicksNS();
    std::printf("kv3: launcher: the %s picker asked for\n", folder_ ? "folder" : "file");

    const char* scripted = text_or_null(script.picker);
    // A scripted answer of exactly "cancel", or "path:" followed by a path, is written into the
    // block in place of a dialog; "path:/tmp/a.zip" yields "/tmp/a.zip".
    if (scripted != nullptr && std::strcmp(scripted, "cancel") == 0) {
        std::lock_guard<std::mutex> lock(answer_->mutex);
        answer_->answered = true;
        answer_->cancelled = true;
    } else if (scripted != nullptr && std::strncmp(scripted, "path:", 5) == 0) {
        std::lock_guard<std::mutex> lock(answer_->mutex);
        answer_->answered = true;
        answer_->path = scripted + 5;
    } else {
        std::string start;
        // The game's place is worked out only for a per-game request with a game page open;
        // otherwise the dialog starts at its own default.
        if (per_game_ && page_game != nullptr) {
            const pickers_detail::PickerStart place =
                pickers_detail::picker_start(*page_game, pickers_detail::describe_host());
            std::printf("kv3: launcher: games: %s: the picker starts at %s (%s)\n", page_game->key.c_str(),
                        place.start.empty() ? "its own default" : place.start.c_str(), place.why.c_str());
            start = place.start;
        }
        orvex::sdl::PickerAsk ask;
        ask.kind = folder_ ? 1 : 0;
        ask.callback = orvex::sdl::picker_answered;
        ask.userdata = answer_;
        ask.window = window;
        ask.filters = filters_;
        ask.filter_count = filter_count_;
        ask.default_location = start.empty() ? nullptr : start.c_str();
        // In an unattended run, the callback is called directly with an empty list and a filter
        // index of -1, answering through the same path a dialog would use.
        if (orvex::sdl::unattended()()) {
            const char* const none[] = {nullptr};
            ask.callback(ask.userdata, none, -1);
            std::printf("kv3: launcher: no picker in a run no player is at: cancelled\n");
        } else {
            orvex::sdl::picker_opener()(ask);
        }
    }
    // Measures only the call itself; the dialog may answer later, which take reports separately.
    std::printf("kv3: launcher: the picker's call took %.0f ms\n", ms_since_asked());
    std::fflush(stdout);
}

std::optional<PickerTaken> Picker::take()
{
    // A request that is not wanted, or whose open has not yet run, has no answer to take.
    if (!wanted_ || notice_) {
        return std::nullopt;
    }
    PickerTaken taken;
    bool answered = false;
    {
        std::lock_guard<std::mutex> lock(answer_->mutex);
        taken.path = answer_->path;
        answered = answer_->answered;
        taken.cancelled = answer_->cancelled;
        taken.purpose = answer_->purpose;
    }
    if (!answered) {
        return std::nullopt;
    }
    // The request ends only when an answer is taken; until then every call returns nothing and the
    // request stays wanted.
    wanted_ = false;
    std::printf("kv3: launcher: the picker answered (%s) %.0f ms after it was asked for\n",
                taken.cancelled ? "cancelled" : "a pick", ms_since_asked());
    std::fflush(stdout);
    return taken;
}

void Picker::focus_lost()
{
    // Logs only the first focus loss of each request; want_file and want_folder clear
    // focus_taken_.
    if (!wanted_ || focus_taken_) {
        return;
    }
    focus_taken_ = true;
    std::printf("kv3: launcher: the picker took the focus %.0f ms after it was asked for\n", ms_since_asked());
}

} // namespace sdlfe
