/*
 * Adapters that turn the job's StageProgress callback into the callbacks a setup ask or a download
 * expects. Each returned lambda holds its own copy of the callback and of any numbers it needs. It
 * answers true when the callback is empty and otherwise passes on the callback's answer. Each
 * adapter maps the step's own fraction onto its part of the job's bar.
 */
#include "games/originals/original_progress.h"

#include "orvex/text/saturating.h"

#include <string>
#include <utility>

namespace sdlfe::games {

namespace {

constexpr const char* looking_text = "Looking for your copy of the game";

// The share of the bar the download and its check take.
constexpr double download_share = 0.6;

} // namespace

// A game's "at" is not limited, so every fraction from it is kept within
// 0..1 before it reaches the bar.

SetupProgress shared_progress(const StageProgress& progress)
{
    // The bar does not move during this ask: only the stage text is passed on.
    return [progress](const orvex::SetupMessage& message) { return !progress || progress(0, message.stage); };
}

SetupProgress search_progress(const StageProgress& progress)
{
    return [progress](const orvex::SetupMessage& message) {
        return !progress || progress(0, message.stage.empty() ? std::string(looking_text) : message.stage);
    };
}

SetupProgress own_install_progress(const StageProgress& progress)
{
    return [progress](const orvex::SetupMessage& message) {
        return !progress || progress(orvex::fraction_0_to_1(message.fraction), message.stage);
    };
}

// Example with base 0.6 and share 0.4: a message fraction of 0.5 gives 0.6 + 0.4 x 0.5 = 0.8. A
// fraction of 1.5 is first cut to 1, giving 1.0. The sum is limited to 0..1 once more, in case
// base and share reach past 1.
SetupProgress setup_share_progress(const StageProgress& progress, double base, double share)
{
    return [progress, base, share](const orvex::SetupMessage& message) {
        return !progress ||
               progress(orvex::fraction_0_to_1(base + share * orvex::fraction_0_to_1(message.fraction)),
                        message.stage);
    };
}

FetchProgress download_progress(const StageProgress& progress, const Meter* meter)
{
    return [progress, meter](double fraction, std::uint64_t bytes, std::optional<std::string_view> text) {
        // A report without text marks the end of the download. The job's callback is not asked, so
        // it cannot stop the download at that point.
        if (!text) {
            if (meter != nullptr && meter->unsized) {
                meter->unsized();
            }
            return true;
        }
        // A bytes value of 0 is not passed to the meter, so the meter only ever hears real counts.
        if (bytes != 0 && meter != nullptr && meter->sized) {
            meter->sized(bytes);
        }
        // The download fills only the first 60% of the bar. For example, a fraction of 0.5 shows
        // as 0.3, and a fraction above 1 shows as 0.6.
        return !progress || progress(download_share * orvex::fraction_0_to_1(fraction), std::string(*text));
    };
}

} // namespace sdlfe::games
