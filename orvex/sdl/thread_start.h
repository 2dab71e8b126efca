// Starting a worker thread of the setup window or the in-game menu. The
// standard library throws std::system_error when the system gives no
// thread (too many threads, no memory for a stack); uncaught, that would
// end the game that opened the window.
#ifndef ORVEX_SDL_THREAD_START_H
#define ORVEX_SDL_THREAD_START_H

#include <functional>
#include <string>
#include <thread>

namespace orvex::sdl {

// Starts `body` on `thread`, which must not be running. False when no
// thread could start: `thread` is then left as it was, `body` never runs,
// and `why` holds the system's words ("Resource temporarily unavailable").
bool start_thread(std::thread& thread, std::function<void()> body, std::string* why);

} // namespace orvex::sdl

#endif
