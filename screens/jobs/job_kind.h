// The kinds of the launcher's background jobs, by which a finished job's
// result is applied.
#ifndef SCREENS_JOBS_JOB_KIND_H
#define SCREENS_JOBS_JOB_KIND_H

namespace sdlfe {

// What a background job is (Work::kind); finishing a job applies its
// result by it. 0 is a record that no starter has given a kind yet.
enum JobKind : int {
    job_none = 0,
    job_look = 1,              // the main game's or expansion's program looks at a picked place
    job_install_found = 2,     // ... installs found files
    job_add_from_disc = 3,     // ... adds the game's files from the player's disc
    job_first_run = 4,         // a program converts its movies before the first run
    job_move_data = 5,         // the player's data folder moves
    job_remove_old_copy = 6,   // the data folder's old copy goes
    job_launcher_update = 7,   // the launcher's own update
    job_install = 8,           // a game from a release or a picked file
    job_file_check = 9,        // a picked release file against its SHA256SUMS
    job_uninstall = 10,
    job_kit_look = 11,         // a catalog game's program looks at a picked place
    job_kit_install = 12,      // ... installs found files
    job_original_files = 13,   // a game's original files
};

} // namespace sdlfe

#endif
