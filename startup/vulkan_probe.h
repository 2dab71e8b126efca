#ifndef STARTUP_VULKAN_PROBE_H
#define STARTUP_VULKAN_PROBE_H

namespace sdlfe {

// The start-up's Vulkan check (check_vulkan), made by a copy of this program
// beside the rest of the start: the Vulkan drivers it loads then neither
// start up beside the window's own graphics driver in this process (both
// bring up the same shared compiler library, whose set-up is not safe from
// two threads) nor stay in its memory afterwards.

// Starts the copy ("--vulkan-probe"). The launcher's main calls it as soon
// as it knows that a window run or a screenshot run follows, before SDL video
// is up, so that the copy's start overlaps this run's; with KV3_VULKAN_CHECK
// set nothing is started. Main thread.
void start_vulkan_probe();

// Ends a started copy whose answer nobody will take (the run ends before
// its screens). Main thread.
void drop_vulkan_probe();

// The check's result (0, 1 or 2), waiting for the copy to end. Without a
// started copy, or when the copy gave no result, the check is made here, on
// the calling thread. Main thread.
int vulkan_probe_result();

// For main, before anything else: when the arguments are the copy's, brings
// SDL video up, makes the check and gives the exit code that carries its
// result; -1 for any other arguments.
int vulkan_probe_child(int argc, const char* const* argv);

} // namespace sdlfe

#endif
