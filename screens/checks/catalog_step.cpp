#include "screens/checks/catalog_step.h"

#include "games/kv3_cfg.h"
#include "orvex/text/saturating.h"
#include "screens/launcher.h"
#include "startup/settings.h"
#include "upgrades/run_games.h"

#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace sdlfe {

namespace {

bool in_table(std::size_t game) { return game < max_games && game < upgrades::update::game_count(); }

// A newer catalog is put in use; the games it brings are looked for.
void take_newer_catalog(Launcher& launcher)
{
    launcher.checks.catalog_taken();
    const std::size_t old_count = upgrades::update::game_count();
    const bool taken = launcher.catalog_store.take_fetched();
    launcher.counts.send_counts(true);
    if (!taken) {
        return;
    }
    for (std::size_t game = old_count; in_table(game); ++game) {
        if (!launcher.options.write_dir.empty()) {
            const std::string key = upgrades::update::game_row(static_cast<int>(game)).key;
            launcher.games[game].picked_folder = read_cfg_key(launcher.options.write_dir, "games_" + key);
        }
        // A program already known for the new game was given beside the
        // launcher: its releases are not checked.
        if (!launcher.games[game].program.empty()) {
            launcher.games[game].program_given = true;
            launcher.games[game].install_kind = Launcher::install_beside;
        }
        launcher.finder.find_game(static_cast<int>(game), false);
    }
    launcher.check_steps.start_games_check();
    launcher.builder.build_screen();
}

} // namespace

// When the catalog is fetched next, in SDL_GetTicks milliseconds.
std::uint64_t next_catalog_fetch_time()
{
    std::uint64_t every_ms = std::uint64_t{1} << 62;
    const char* every_s = std::getenv("KV3_CATALOG_EVERY_S");
    const long long seconds = every_s != nullptr ? std::strtoll(every_s, nullptr, 10) : 0;
    if (seconds > 0) {
        every_ms = orvex::multiply_saturated(static_cast<std::uint64_t>(seconds), 1000);
    } else if (own::setting(own::SettingId::catalog_every_hours) > 0) {
        every_ms = static_cast<std::uint64_t>(own::setting(own::SettingId::catalog_every_hours) * 3600.0 * 1000.0);
    }
    return orvex::add_saturated(SDL_GetTicks(), every_ms);
}

// Why a newer fetched catalog is not taken now; empty when it can be.
std::string catalog_waits_for(const Launcher& launcher)
{
    const bool update_all_queued =
        std::any_of(launcher.view.update_all.rows.begin(), launcher.view.update_all.rows.end(),
                    [](const Launcher::UpdateAllRow& row) { return row.state == 1; });
    if (launcher.jobs.work() != nullptr || update_all_queued || launcher.view.update_all.state == 2) {
        return "an install, an update or a setup is running";
    }
    if (launcher.checks.games_check() != nullptr) {
        return "the games' releases are being asked";
    }
    if (launcher.view.screen != Launcher::ScreenKind::main) {
        return "another screen is open";
    }
    return {};
}

void catalog_step(Launcher& launcher)
{
    launcher.checks.take_catalog_fetch();
    if (!launcher.checks.catalog_fetch_running() && launcher.checks.next_catalog_fetch() != 0 &&
        SDL_GetTicks() >= launcher.checks.next_catalog_fetch()) {
        launcher.checks.start_catalog_fetch("every few hours", launcher.catalog_store, launcher.check_run);
        if (!launcher.checks.catalog_fetch_running()) {
            // A fetch that cannot start now is tried again a period later,
            // not on every pass.
            launcher.checks.set_next_catalog_fetch(next_catalog_fetch_time());
        }
    }
    if (!launcher.checks.catalog_fetch_running() && !launcher.checks.catalog_waits()) {
        launcher.counts.send_counts(true);
    }
    if (!launcher.checks.catalog_waits()) {
        return;
    }
    const std::string reason = catalog_waits_for(launcher);
    if (reason.empty()) {
        take_newer_catalog(launcher);
    } else if (launcher.checks.catalog_wait_reason_changed(reason)) {
        std::printf("kv3: launcher: catalog: a newer one waits: %s\n", reason.c_str());
    }
}

} // namespace sdlfe
