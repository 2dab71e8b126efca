// The body of the setup window's sample jobs: a job that shows one fixed
// progress and never ends by itself, so that every screen of a running job
// can be looked at and captured.
#ifndef ORVEX_SETUP_JOBS_PREVIEW_JOB_H
#define ORVEX_SETUP_JOBS_PREVIEW_JOB_H

#include "orvex/setup/setup_records.h"

namespace orvex::sdl {

// Reports `sample` every 5 ms until the callback answers false, then ends
// like a stopped job: not ok, stopped, "Stopped. Nothing was changed.", the
// other texts empty. An empty callback counts as an answer of false.
InstallResult preview_job(const ProgressCallback& progress, const Progress& sample);

} // namespace orvex::sdl

#endif
