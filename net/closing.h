// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef NET_CLOSING_H
#define NET_CLOSING_H

#include <atomic>

namespace sdlfe {

// Up while the launcher shuts down: every running ask, download and retry
// wait reads it on each poll and ends, and new asks are refused.
extern std::atomic<bool> launcher_closing;

void set_closing(bool closing);

} // namespace sdlfe

#endif
