// The counts of the launcher's own installs and updates and of the games'
// (the screens call count_update when an install job ends well).
#include "screens/launcher.h"

#include "startup/settings.h"
#include "upgrades/counts.h"
#include "upgrades/run_games.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace sdlfe {

// Decides whether one count goes out and, if it does, starts its thread in count_threads. Each
// refusal is logged through not_sent with its reason and the count is dropped, not kept to send
// later.
void Launcher::count_update(const std::string& kind, const std::string& game, const std::string& from,
                            const std::string& to, const std::string& src, const std::string& via)
{
    const auto not_sent = [&](const char* why) {
        std::printf("kv3: launcher: counts: %s %s %s to %s not sent (%s)\n", kind.c_str(), game.c_str(),
                    from.c_str(), to.c_str(), why);
    };
    if (own::setting(own::SettingId::send_update_counts) == 0) {
        not_sent("send_update_counts is off");
        return;
    }
    std::string address = upgrades::update::this_run_catalog().counts;
    if (address.empty()) {
        not_sent("the catalog names no counts address");
        return;
    }
    // A non-empty KV3_COUNTS_TO replaces the catalog's address and lets a check run send too.
    // Without it, a check run sends nothing. The catalog must still name an address, because the
    // check above runs first.
    const char* given = std::getenv("KV3_COUNTS_TO");
    if (given != nullptr && given[0] != '\0') {
        address = given;
    } else if (check_run) {
        not_sent("a check run");
        return;
    }
    // counts_sending is raised on the main thread before the thread exists, so a reader never sees
    // zero while this count is still unsent. The thread lowers it once send_count returns. The
    // request is built here, so the thread captures only its own string and this.
    counts_sending += 1;
    count_threads.emplace_back([this, request = counts_url(address, kind, game, from, to, via, src)]() mutable {
        checks.first_frame_gate().wait();
        send_count(std::move(request));
        counts_sending -= 1;
    });
}

void Launcher::send_counts(bool force)
{
    if (pending_counts.empty()) {
        return;
    }
    if (upgrades::update::this_run_catalog().counts.empty() && !force) {
        return;
    }
    // Moving the list out first leaves pending_counts empty while the loop runs. Each count goes
    // through count_update under the game name "launcher", so a count refused there is lost.
    std::vector<PendingCount> counts = std::move(pending_counts);
    pending_counts.clear();
    for (const PendingCount& count : counts) {
        count_update(count.kind, "launcher", count.from, count.to, count.src, count.via);
    }
}

} // namespace sdlfe
