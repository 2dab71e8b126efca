// The setup's jobs that get another game's files: the need job downloads
// what the catalog offers for one need and installs it; the picked-place
// job installs from a place the player picked. Both run on the setup's job
// thread and read only their own copies, taken on the window's thread.
#ifndef ORVEX_SETUP_JOBS_NEED_JOB_H
#define ORVEX_SETUP_JOBS_NEED_JOB_H

#include "orvex/originals/original_sources.h"
#include "orvex/setup/setup_records.h"
#include "orvex/setup/jobs/work.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvex::sdl {

// What a need job works with.
struct NeedJobCopy {
    Need need;
    // The row's offered sources, tried in turn.
    std::vector<orvex::OriginalSource> sources;
    // Where the download goes: the needs work folder.
    std::string work_folder;
    // "file:///" sources are let through.
    bool allow_file = false;
    bool all_users_family = false;
    // The key of the game being set up, for the needed files' users record.
    std::string folder_key;
};

// The download fills the bar up to this; the install the rest.
inline constexpr double kNeedDownloadShare = 0.6;

// "GETTING " + the need's name in capitals + "'S GAME FILES".
std::string need_job_title(const Need& need);

// The line under the title: the first offered source's words
// (source_detail), after "<k> of <n>  ·  " when the series gets more than
// one need.
std::string need_job_subtitle(const std::vector<orvex::OriginalSource>& sources, std::uint64_t k,
                              std::uint64_t n);

// Downloads the offered sources (the first 60 per cent of the bar) and
// installs the file with install_one (the rest). A failed download: "the
// download failed: " + its message, or its own message when it was
// stopped; without a work folder nothing is downloaded ("the download
// failed: there is no folder to download into"). The downloaded file is
// removed whatever the install gave.
InstallResult run_need_job(const NeedJobCopy& copy, const ProgressCallback& progress);

// The need job's steps after its download `downloaded`: the source is
// known by the downloaded file's name (the last offered source of that
// name; none leaves its SHA-256 and name empty), installed from base 0.6,
// given the download's detail when it has none of its own, and removed.
InstallResult install_downloaded_need(const NeedJobCopy& copy, const InstallResult& downloaded,
                                      const ProgressCallback& progress);

// The picked-place job: install_one from `place` with no known source,
// its install filling the whole bar.
Job picked_place_job(Need need, bool all_users_family, std::string folder_key, std::string place);

} // namespace orvex::sdl

#endif
