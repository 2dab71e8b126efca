// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/closing.h"

namespace sdlfe {

std::atomic<bool> launcher_closing{false};

void set_closing(bool closing)
{
    // Any thread may set it, and pollers see the change on their next read.
    launcher_closing.exchange(closing);
}

} // namespace sdlfe
