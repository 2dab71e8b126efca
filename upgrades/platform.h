#ifndef UPGRADES_PLATFORM_H
#define UPGRADES_PLATFORM_H

namespace upgrades::update {

// The system a release is judged for.
enum class Platform : int { Windows = 0, Mac = 1, Linux = 2 };

// This build's system.
constexpr Platform this_platform() { return Platform::Linux; }

} // namespace upgrades::update

#endif
