#include "orvex/setup/jobs/preview_job.h"

#include <SDL3/SDL_timer.h>

namespace orvex::sdl {

namespace {

// Short enough that CANCEL ends a sample job within a frame.
constexpr unsigned kPreviewPollMs = 5;

} // namespace

InstallResult preview_job(const ProgressCallback& progress, const Progress& sample)
{
    while (progress && progress(sample)) {
        SDL_Delay(kPreviewPollMs);
    }
    InstallResult stopped;
    stopped.stopped = true;
    stopped.message = kStoppedMessage;
    return stopped;
}

} // namespace orvex::sdl
