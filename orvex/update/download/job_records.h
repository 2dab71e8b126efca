// What a kit job (a look, an install, a download) reports on its way and
// gives back at its end. Plain records, so that the download code and the
// setup window can share them without one library needing the other.
#ifndef ORVEX_UPDATE_DOWNLOAD_JOB_RECORDS_H
#define ORVEX_UPDATE_DOWNLOAD_JOB_RECORDS_H

#include <string>

namespace orvex::sdl {

// One progress report, handed by const reference to a callback that
// answers false to stop the job.
struct Progress {
    std::string title;     // what the job does now
    double fraction = 0;   // of the whole job, 0 to 1
    std::string line;      // the current item or counts
    std::string detail;
};

// The end of a setup job.
struct InstallResult {
    bool ok = false;       // the job reached its goal
    bool stopped = false;  // stopped before its end, by the player
    std::string message;   // the sentence for the player
    std::string folder;    // where the result is: the game's files, or a downloaded file
    std::string detail;    // extra words for the log
};

// The message of a job the player stopped.
inline constexpr const char* kStoppedMessage = "Stopped. Nothing was changed.";

}  // namespace orvex::sdl

#endif
