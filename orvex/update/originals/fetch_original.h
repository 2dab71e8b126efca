// Downloading a game's original files from the sources its signed catalog
// lists: the first file that arrives whole and matches its SHA-256 wins,
// and a source that is too slow is left for the next.
#ifndef ORVEX_UPDATE_ORIGINALS_FETCH_ORIGINAL_H
#define ORVEX_UPDATE_ORIGINALS_FETCH_ORIGINAL_H

#include "orvex/originals/original_sources.h"
#include "orvex/update/download/job_records.h"

#include <functional>
#include <string>
#include <vector>

namespace orvex::sdl {

// Tries `sources` in order, each downloaded into `folder` (which must
// exist) under its `name` through orvex::sdl::download, then checked for
// its exact `size` and its `sha256`. A source the slow rule (slow_rule)
// finds too slow is left for the next one, with a note in `detail`; the
// last source never is. A `name` that is not one plain file name fails its
// source with nothing written. `allow_file` lets "file:///" sources through.
// `progress` (may be empty) hears "Getting the original game files" from
// i/n to (i + 0.9)/n for source i of n, then "Checking the original game
// files" at (i + 0.95)/n, the source's name as the line and where it comes
// from and its size as the detail; a false answer stops the fetch.
// On success: ok, the source's name as the message, the file's path as the
// folder, the reasons of the sources before it as the detail. A stop:
// stopped with "The download was canceled.". Otherwise not ok with "the
// file arrived damaged", "it could not be fetched (check the internet
// connection)" or "there is nothing to download", the sources' reasons
// joined with "; " in the detail. After anything but success neither the
// file nor its part file is left in `folder`. Runs on the caller's thread.
InstallResult fetch_original(const std::vector<orvex::OriginalSource>& sources, const std::string& folder,
                             bool allow_file, const std::function<bool(const Progress&)>& progress);

}  // namespace orvex::sdl

#endif
