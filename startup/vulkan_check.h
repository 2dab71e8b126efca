// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef STARTUP_VULKAN_CHECK_H
#define STARTUP_VULKAN_CHECK_H

#include <string>

namespace sdlfe {

// Whether the main game can draw here: 0 Vulkan is usable, 1 no Vulkan
// loader ("libvulkan.so.1" does not load), 2 no Vulkan driver (SDL's GPU
// layer reports no SPIR-V for "vulkan"). KV3_VULKAN_CHECK, when set, decides
// alone and nothing is loaded: "noloader" 1, "nodriver" 2, anything else 0.
int check_vulkan();

// The player's text for a check result: empty for 0, else which part is
// missing and which packages bring it.
std::string vulkan_advice(int result);

} // namespace sdlfe

#endif
