/*
 * The bodies of three job kinds, each run on the job thread. Each calls one games routine with a
 * progress adapter built from the report, writes its answer into the shared Done record the
 * starter gave (or a local one when none was given), and returns that record as the screen's
 * result. The main thread reads the shared record once the job ends.
 */
#include "screens/jobs/job_bodies.h"

#include <filesystem>

#include "games/programs/program_asks.h"
#include "games/install/install.h"
#include "games/install/older_copy.h"
#include "games/originals/original_files.h"

namespace sdlfe {

namespace {

// What the screens show of an install or a fetch.
own::Result result_of(const games::Done& done)
{
    own::Result result;
    result.ok = done.ok;
    result.canceled = done.canceled;
    result.message = done.message;
    return result;
}

} // namespace

own::Result InstallJob::operator()(const Work::Report& report) const
{
    // The meter is copied once, but a pointer to it is passed on only when there is a Work.
    const games::Meter hooks = work != nullptr ? work->meter() : games::Meter{};
    games::Done answer;
    if (linked_updates_itself) {
        answer =
            games::ask_update(linked_program, game, release.tag, arguments, release_progress(report), wait_seconds);
    } else {
        answer = games::install_release(folder, game, release, release_progress(report),
                                        work != nullptr ? &hooks : nullptr, own_folder);
    }
    games::Done own_record;
    // With no shared record the result still reaches the screens, but nothing else sees the Done.
    games::Done& shared = done ? *done : own_record;
    shared = std::move(answer);
    // The older copy is handed over only after a successful install and only when one was named.
    if (shared.ok && !older_copy.empty()) {
        // The copy that takes over is the game's folder in the games folder
        // unless the game has a folder of its own.
        const std::string copy =
            own_folder ? folder : (std::filesystem::path(folder) / upgrades::update::game_row(game).key).string();
        shared.handover = games::take_over_older_copy(copy, game, older_copy, repoint);
    }
    return result_of(shared);
}

own::Result FileInstallJob::operator()(const Work::Report& report) const
{
    const std::vector<std::string> folders = family_folders;
    // The folders are captured by value; a negative or out-of-range game gets an empty folder.
    const auto folder_for_game = [folders](upgrades::update::Game game) {
        return game >= 0 && static_cast<std::size_t>(game) < folders.size() ? folders[static_cast<std::size_t>(game)]
                                                                          : std::string();
    };
    games::Done own_record;
    games::Done& shared = done ? *done : own_record;
    shared = games::install_file(games_folder, folder_for_game, file, sha256, release_progress(report));
    return result_of(shared);
}

own::Result OriginalsJob::operator()(const Work::Report& report) const
{
    games::Done own_record;
    games::Done& shared = done ? *done : own_record;
    // The starter's game is kept here because the fetch's answer replaces the whole record, and it
    // is put back afterwards so the main thread knows which game the result is for.
    const upgrades::update::Game game = shared.game;
    const games::Meter hooks = work != nullptr ? work->meter() : games::Meter{};
    shared = games::get_original(program, sources, arguments, folder, release_progress(report),
                                 work != nullptr ? &hooks : nullptr, search_seconds, ask_shared);
    shared.game = game;
    return result_of(shared);
}

} // namespace sdlfe
