// What the launcher's own release check concluded: its state and message,
// and the newer launcher it offered, which UPDATE ALL then lists.
#include "screens/checks/background_checks.h"

#include "upgrades/platform.h"
#include "upgrades/self_update/launcher_assets.h"
#include "upgrades/versions.h"

#include <cstdio>

namespace sdlfe {

void BackgroundChecks::take_self_check(const upgrades::update::Verdict& verdict)
{
    self_state_ = verdict.state;
    self_message_ = verdict.message;
    std::printf("kv3: launcher: update%s: %s\n", updates_asked_ ? "" : " check at the start", verdict.message.c_str());
    if (verdict.state == 0) {
        launcher_update_ = std::make_shared<upgrades::update::Verdict>(verdict);
        std::printf("kv3: launcher: UPDATE AVAILABLE %s (in UPDATE ALL, bottom left)\n",
                    upgrades::update::strip_v(verdict.release.tag).c_str());
    }
}

std::uint64_t BackgroundChecks::launcher_package_size() const
{
    const upgrades::update::Asset* package =
        launcher_update_ ? upgrades::update::launcher_asset(launcher_update_->release, upgrades::update::this_platform())
                         : nullptr;
    return package != nullptr ? package->size : 0;
}

} // namespace sdlfe
