// Opens one file picker the way the launcher does, with the dialog replaced
// by a line on standard output, and prints how the request was answered.
#include "orvex/sdl/picker.h"
#include "ui/pickers/pickers.h"

#include <cstdio>

int main()
{
    orvex::sdl::picker_opener() = [](const orvex::sdl::PickerAsk& ask) {
        std::printf("dialog opened\n");
        const char* const none[] = {nullptr};
        ask.callback(ask.userdata, none, -1);
    };
    sdlfe::Picker picker;
    picker.want_file(11, sdlfe::find_filters());
    picker.open(nullptr, nullptr, {}, sdlfe::scripted_run_from_environment());
    const auto taken = picker.take();
    std::printf("answered %s\n", !taken ? "no" : taken->cancelled ? "cancelled" : "a pick");
    return 0;
}
