/*
 * Starts a thread and turns the std::system_error of a refused start into false, with the error's
 * message when one is wanted.
 */
#include "orvex/sdl/thread_start.h"

#include <system_error>
#include <utility>

namespace orvex::sdl {

bool start_thread(std::thread& thread, std::function<void()> body, std::string* why)
{
    try {
        thread = std::thread(std::move(body));
    } catch (const std::system_error& refused) {
        if (why != nullptr) {
            *why = refused.what();
        }
        return false;
    }
    return true;
}

} // namespace orvex::sdl
