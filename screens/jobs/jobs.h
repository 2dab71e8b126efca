// The launcher's one background job at a time, the meter that shows its
// progress, and what a job's starter leaves for the end of that job.
#ifndef SCREENS_JOBS_JOBS_H
#define SCREENS_JOBS_JOBS_H

#include "games/done.h"
#include "games/programs/game_messages.h"
#include "games/programs/program_files.h"
#include "net/job_meter.h"
#include "screens/jobs/work.h"
#include "startup/launcher_options.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sdlfe {

// The job record and its meter belong here alone: a new job cancels and
// frees the last record, and only the main thread calls in. The state a
// starter leaves for the job's end (the shared slots the job fills, the
// count to send, where a look looked) waits here until the end reads it.
class Jobs {
public:
    // The options give the scripted CANCEL (KV3_LAUNCHER_CANCEL_AT); they
    // must outlive the jobs.
    explicit Jobs(const LauncherOptions& options);
    ~Jobs();
    Jobs(const Jobs&) = delete;
    Jobs& operator=(const Jobs&) = delete;

    // ---- the job record ----

    // The job, running or done and not yet collected; null when none.
    Work* work() const { return work_; }
    // A background job exists (running, or done and not yet collected).
    bool job_running() const { return work_ != nullptr; }
    // A new job record of this kind in place of the last one.
    Work& new_job(int kind);
    // What a collected job leaves: its result, its kind, and whether it was
    // setup work served by a game's program, with that game.
    struct Finished {
        own::Result result;
        int kind = 0;
        bool served = false;
        int served_game = -1;
    };
    // Collects the job: takes its result, waits for its thread, finishes
    // its meter parts when it went well and frees the record. Only while a
    // job exists.
    Finished take_finished();
    // Cancels the job, waits for its thread and frees the record; nothing
    // without one. The end of a run calls it last.
    void end_job();
    // The running job's line for its card: its stage and whole percent.
    std::string work_progress_text() const;

    // ---- the meter ----

    // The meter of the job or the run of jobs under way; null when none.
    JobMeter* meter() const { return meter_.get(); }
    // Replaces the job meter by a new one with these parts and logs its plan.
    void start_job_meter(const std::string& label, std::vector<JobMeter::Item> items);
    // The game's original files will not be fetched: their parts stop
    // counting in the running meter.
    void leave_out_originals(int game, const std::string& reason);
    // Once a pass at this SDL tick count (milliseconds): the job's last
    // report goes into the meter, the meter's line into the run log at a
    // bounded rate, and the meter ends once no job is left and none
    // follows (`more_follow`: a queue or UPDATE ALL goes on). True when the
    // scripted CANCEL is due now; it is due once a run.
    bool tick_at(std::uint64_t ticks, bool more_follow);
    // KV3_LAUNCHER_CANCEL_AT pressed CANCEL; once a run.
    bool cancel_at_pressed() const { return cancel_at_pressed_; }

    // ---- the job's card on the main screen ----

    bool job_card() const { return job_card_; }
    void set_job_card(bool on) { job_card_ = on; }
    int job_card_panel() const { return job_card_panel_; }
    void set_job_card_panel(int panel) { job_card_panel_ = panel; }
    // The game an install job is for; -1 for none.
    int job_game() const { return job_game_; }
    void set_job_game(int game) { job_game_ = game; }

    // ---- what a starter leaves for the job's end ----

    // The job is setup work served by this game's program, and that work's
    // last answer.
    bool served_pending() const { return served_pending_; }
    void set_served_pending(bool pending) { served_pending_ = pending; }
    int served_game() const { return served_game_; }
    void set_served_game(int game) { served_game_ = game; }
    const std::shared_ptr<orvex::SetupMessage>& served_answer() const { return served_answer_; }
    void set_served_answer(std::shared_ptr<orvex::SetupMessage> answer) { served_answer_ = std::move(answer); }
    // The selected game lacked its music when ADD FROM MY DISC started.
    bool lacked_music_before() const { return lacked_music_before_; }
    void set_lacked_music_before(bool lacked) { lacked_music_before_ = lacked; }
    // What the end of the movie job goes on with; empty for nothing.
    const std::function<void()>& after_movies() const { return after_movies_; }
    void set_after_movies(std::function<void()> then) { after_movies_ = std::move(then); }
    // The step to go on with, which is then no longer kept.
    std::function<void()> take_after_movies() { return std::exchange(after_movies_, {}); }
    // The uninstall also removes the game files.
    bool uninstall_with_files() const { return uninstall_with_files_; }
    void set_uninstall_with_files(bool with_files) { uninstall_with_files_ = with_files; }
    // Shared with the jobs that fill them: the picked file's check, the
    // program the launcher's update put in place and whether it came from
    // the first home, and the files the data move copied.
    const std::shared_ptr<games::FileCheck>& file_check() const { return file_check_; }
    void set_file_check(std::shared_ptr<games::FileCheck> check) { file_check_ = std::move(check); }
    const std::shared_ptr<std::string>& update_file() const { return update_file_; }
    void set_update_file(std::shared_ptr<std::string> file) { update_file_ = std::move(file); }
    const std::shared_ptr<bool>& update_from_first_home() const { return update_from_first_home_; }
    void set_update_from_first_home(std::shared_ptr<bool> first) { update_from_first_home_ = std::move(first); }
    const std::shared_ptr<std::vector<std::string>>& move_leftovers() const { return move_leftovers_; }
    void set_move_leftovers(std::shared_ptr<std::vector<std::string>> files) { move_leftovers_ = std::move(files); }
    // The old data copy's files, kept from the move for its removal.
    const std::vector<std::string>& old_copy_files() const { return old_copy_files_; }
    void set_old_copy_files(std::vector<std::string> files) { old_copy_files_ = std::move(files); }
    // The place the last look at the main game's or the expansion's files
    // looked at.
    const std::string& found_where() const { return found_where_; }
    void set_found_where(std::string where) { found_where_ = std::move(where); }
    // Shared with the running install or original files' job, which fills
    // it; read once the job is done.
    const std::shared_ptr<games::Done>& install_done() const { return install_done_; }
    void set_install_done(std::shared_ptr<games::Done> done) { install_done_ = std::move(done); }
    // The count the end of the install sends: "install", "update", "file",
    // or empty for none; the version before and the release tag after.
    const std::string& count_kind() const { return count_kind_; }
    void set_count_kind(std::string kind) { count_kind_ = std::move(kind); }
    const std::string& count_from() const { return count_from_; }
    void set_count_from(std::string from) { count_from_ = std::move(from); }
    const std::string& count_to() const { return count_to_; }
    void set_count_to(std::string to) { count_to_ = std::move(to); }
    // The running install is a linked copy updating itself.
    bool linked_self_update() const { return linked_self_update_; }
    void set_linked_self_update(bool self_update) { linked_self_update_ = self_update; }
    // The answer a catalog game's look left, shared with its job; null
    // before the first look.
    const std::shared_ptr<orvex::SetupMessage>& kit_found() const { return kit_found_; }
    void set_kit_found(std::shared_ptr<orvex::SetupMessage> found) { kit_found_ = std::move(found); }

    // ---- seams for tests, which put a record or a meter in place ----

    Work*& testing_work() { return work_; }
    std::unique_ptr<JobMeter>& testing_meter() { return meter_; }
    std::string& testing_meter_line_logged() { return meter_line_logged_; }
    double& testing_meter_logged_at() { return meter_logged_at_; }

private:
    const LauncherOptions& options_;
    Work* work_ = nullptr;
    std::unique_ptr<JobMeter> meter_;
    // The meter line last logged and when (seconds); a new meter logs its
    // first line at once.
    std::string meter_line_logged_;
    double meter_logged_at_ = 0;
    bool cancel_at_pressed_ = false;
    bool job_card_ = false;
    int job_card_panel_ = -1;
    int job_game_ = -1;
    bool served_pending_ = false;
    int served_game_ = -1;
    std::shared_ptr<orvex::SetupMessage> served_answer_;
    bool lacked_music_before_ = false;
    std::function<void()> after_movies_;
    bool uninstall_with_files_ = false;
    std::shared_ptr<games::FileCheck> file_check_;
    std::shared_ptr<std::string> update_file_;
    std::shared_ptr<bool> update_from_first_home_;
    std::shared_ptr<std::vector<std::string>> move_leftovers_;
    std::vector<std::string> old_copy_files_;
    std::string found_where_;
    std::shared_ptr<games::Done> install_done_;
    std::string count_kind_;
    std::string count_from_;
    std::string count_to_;
    bool linked_self_update_ = false;
    std::shared_ptr<orvex::SetupMessage> kit_found_;

    // Feeds the job's last report into the meter and logs the meter's line;
    // true when the scripted CANCEL is due.
    bool feed_meter(double now);
    // No job is left: logs the meter's closing line and ends it.
    void end_meter(double now);
};

} // namespace sdlfe

#endif
