// The setup window's run loop and its steps, each on the window's thread:
// events, the picker's answer, the asks' answers, the frame with its count
// and shot, the picker's opening and the wait. run_setup opens the window
// and then hands it to run_loop.
#ifndef ORVEX_SETUP_WINDOW_RUN_LOOP_H
#define ORVEX_SETUP_WINDOW_RUN_LOOP_H

#include "orvex/setup/screen/screen.h"

#include <cstdint>
#include <string>

namespace orvex::sdl {

// The frame limit and shot of one run, and the idle frames counted.
struct FrameRun {
    // ORVEX_SETUP_FRAMES: ends the run after this many idle frames; 0 none.
    std::uint64_t limit = 0;
    // ORVEX_SETUP_SHOT: where the frame is saved as BMP; empty none.
    std::string shot;
    std::uint64_t counted = 0;
};

// The button under the point (logical), the last one of the list when
// several are; -1 when none.
std::int32_t button_at(const Screen& screen, float x, float y);

// Polls every waiting event and does what each asks (setup_events.cpp).
void take_events(Screen& screen);

// The answers (setup_answers.cpp): the picker's, once it came; the catalog
// ask's and the needs ask's, once their threads are done. The needs ask's
// waits while a picker is asked.
void take_pick_answer(Screen& screen);
void take_catalog_answer(Screen& screen);
void take_needs_answer(Screen& screen);
// One pass's answers in their order: the picker's, the finished job's, the
// catalog ask's, the needs ask's.
void take_answers(Screen& screen);

// Presents the drawn frame, counting idle frames, saving the shot and
// ending the run at the frame limit (setup_frames.cpp).
void present_frame(Screen& screen, FrameRun& frames);
// Opens the picker asked for: ORVEX_SETUP_PICKER's answer, none in a run
// nobody is at, else the process's picker opener.
void open_picker(Screen& screen);
// Sleeps or waits for an event, as the run's state asks.
void wait_a_little(const Screen& screen);

// Passes until the run is finished.
void run_loop(Screen& screen, FrameRun& frames);

} // namespace orvex::sdl

#endif
