#ifndef STARTUP_GRAPHICS_PRELOAD_H
#define STARTUP_GRAPHICS_PRELOAD_H

namespace sdlfe {

// The window's renderer brings up the system's OpenGL driver, and with
// Mesa's driver (hardware or software) most of that time goes to loading
// its library and the compiler library it links. Loaded on a thread of its
// own while SDL's video starts, they are in memory by the time the renderer
// is made, which then only finds them. Nothing of the driver runs here but
// its libraries' own set-up, and only one thread loads libraries at a time.

// Starts the loading when this computer's OpenGL is Mesa's. Main thread,
// once, for a run that opens a window.
void start_graphics_preload();

// Waits for the loading to end; call before the window and its renderer are
// made. Without a started loading it returns at once. Main thread.
void finish_graphics_preload();

} // namespace sdlfe

#endif
