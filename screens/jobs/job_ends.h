// A job's progress and its end: the result of a finished job applied by its
// kind, the jobs that a game's program serves, and the plans of the meters.
#ifndef SCREENS_JOBS_JOB_ENDS_H
#define SCREENS_JOBS_JOB_ENDS_H

#include "net/job_meter.h"
#include "screens/jobs/work.h"
#include "screens/view/screen_state.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sdlfe {

class Launcher;

// Takes a finished job off the launcher and applies its result to the
// launcher's parts; main thread only.
class JobEnds {
public:
    // One part of a job meter's plan.
    using MeterItem = JobMeter::Item;

    explicit JobEnds(Launcher& launcher) : launcher(launcher) {}
    JobEnds(const JobEnds&) = delete;
    JobEnds& operator=(const JobEnds&) = delete;

    // ---- the job's progress (job_tick.cpp) and its end (finish_work.cpp)
    // ----

    void finish_work();
    void job_tick();
    // job_tick at this SDL tick count (milliseconds).
    void job_tick_at(std::uint64_t ticks);
    // The status line and screen that the movie job shows once it ended.
    void show_status(const std::string& text, ScreenKind then);
    // The kinds' own ends; the common steps came first.
    void finish_look(const own::Result& result, bool served);
    void finish_by_program(const own::Result& result, int kind);
    void finish_disc(const own::Result& result, bool served);
    void finish_move(const own::Result& result);
    void finish_launcher_update(const own::Result& result);
    void finish_file_check();
    void finish_uninstall(const own::Result& result);
    void finish_kit_look(const own::Result& result);
    // The found confirm for the found path p; after a kit look too.
    void show_found(const std::string& path, const std::string& message, int games_of, bool may_pick_other);

    // ---- the ends of a game's install and of getting its original files
    // (finish_install.cpp, get_original.cpp) ----

    // The ends of the install and the original files' jobs.
    void finish_install(const own::Result& result);
    void finish_originals(const own::Result& result);
    // Starts the job that fetches the game's original files; true when it
    // started.
    bool get_original(int game);

    // ---- setup work served by a game's program (served_work.cpp) ----

    // Runs "--setup" with the words on the main game's program, or on the
    // selected main game's for `game` -1, as a job of that kind; refused
    // while a job exists.
    void served_work(int kind, const std::string& title, std::vector<std::string> words, int game);
    void install_found();
    void kit_look(const std::string& path);
    void open_kit_files(int game, bool ask);
    void check_program(int game, int press);

    // ---- job meter plans (meter_plans.cpp) ----

    // Appends the parts of fetching and setting up the game's original
    // files, from the first source its catalog row names; none without one.
    void add_original_parts(int game, std::vector<MeterItem>& plan) const;
    // The plan of installing the game with the games it still needs.
    std::vector<MeterItem> needs_plan(int game) const;
    // The part of the game's download, by its release check's package.
    MeterItem game_meter_item(int game, const std::string& note) const;

private:
    Launcher& launcher;
};

} // namespace sdlfe

#endif
