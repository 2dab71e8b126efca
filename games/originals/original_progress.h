// How the steps of getting a game's original files report to the job: each
// adapter wraps the job's progress callback, places the step on the job's
// bar and hands the callback's "stop" back. A missing callback means: go on.
#ifndef GAMES_ORIGINALS_ORIGINAL_PROGRESS_H
#define GAMES_ORIGINALS_ORIGINAL_PROGRESS_H

#include "games/programs/game_messages.h"
#include "games/meter.h"
#include "games/install/unpack_package.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace sdlfe::games {

// The keep-going test of a setup ask: sees the game's latest message.
using SetupProgress = std::function<bool(const orvex::SetupMessage&)>;

// A download's report: fraction, bytes so far, and a text while it runs
// (none once it has ended).
using FetchProgress = std::function<bool(double fraction, std::uint64_t bytes, std::optional<std::string_view> text)>;

// The shared-copy ask: (0, the message's stage).
SetupProgress shared_progress(const StageProgress& progress);

// The search and the look at the player's copy: (0, the stage, or "Looking
// for your copy of the game" while it is empty).
SetupProgress search_progress(const StageProgress& progress);

// The install of the player's copy: (the message's fraction, its stage).
SetupProgress own_install_progress(const StageProgress& progress);

// The look at and the install of a download: (base + share x fraction, the
// stage).
SetupProgress setup_share_progress(const StageProgress& progress, double base, double share);

// The download: with a text, the meter's `sized` hook hears the bytes (when
// not 0) and the bar runs 0 to 0.6; without one, the `unsized` hook is
// called and the answer is true. `meter` (may be null) must outlive the
// adapter.
FetchProgress download_progress(const StageProgress& progress, const Meter* meter);

} // namespace sdlfe::games

#endif
