// Started games, looked at once every pass of the main loop: what the
// running games' part finds goes to the status line and the screens, and a
// game that failed at its start has its files offered.
#include "screens/launcher.h"

#include "upgrades/run_games.h"

#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>

#include <cstdio>

namespace sdlfe {

void Launcher::watch_games() { watch_games_at(SDL_GetTicksNS()); }

void Launcher::watch_games_at(std::uint64_t now_ns)
{
    for (std::size_t i = 0; i < max_games && i < upgrades::update::game_count() && !quit; ++i) {
        if (running[i].process == nullptr) {
            continue;
        }
        int code = 0;
        if (!running.has_ended(i, code)) {
            if (const std::optional<GameNews> news = running.watch_start(i, now_ns)) {
                view.status = news->text;
                view.status_good = news->good;
                build_screen();
            }
        } else {
            game_ended(static_cast<int>(i), code, now_ns);
        }
    }
}

void Launcher::game_ended(int slot, int code, std::uint64_t now_ns)
{
    const EndedGame ended = running.take_ended(slot, code, now_ns);
    const GameEnd end = running.report_end(ended);
    view.status = end.text;
    view.status_good = end.good;
    if (!end.restarted) {
        if (window != nullptr && !options.hidden && !running.any()) {
            if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0) {
                SDL_RestoreWindow(window);
            }
            SDL_RaiseWindow(window);
        }
        if (ended.catalog) {
            status_asks.kit_refresh(slot);
        }
        if (end.offer) {
            offer_game_files(slot, ended.name, ended.catalog, ended.seconds, end.text);
        }
    }
    if (options.play_then_quit && !running.any()) {
        quit = true;
    }
    build_screen();
}

void Launcher::offer_game_files(int slot, const std::string& name, bool catalog, double seconds,
                                const std::string& text)
{
    const auto g = static_cast<std::size_t>(slot);
    const bool sets_up = catalog ? slot > 1 && checks.status_answered(g) && games[g].status.setup > 0
                                 : !games[g].program.empty() && queries.status_covers(slot, "");
    if (sets_up && (view.screen == ScreenKind::main || view.screen == ScreenKind::game_page) && jobs.work() == nullptr) {
        std::printf("kv3: launcher: %s failed %.1f s after its start: its game files offered\n", name.c_str(),
                    seconds);
        std::fflush(stdout);
        if (catalog) {
            open_kit_files(slot, true);
        } else {
            actions.open_game_files(slot);
        }
        view.status = text;
        view.status_good = false;
    }
    std::printf("kv3: launcher: status line: %s\n", text.c_str());
    std::fflush(stdout);
}

} // namespace sdlfe
