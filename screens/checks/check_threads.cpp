// The threads of the games' and the launcher's own release checks and of
// the catalog fetch: starting them behind the first-frame gate, taking what
// they left once done, and ending them.
#include "screens/checks/background_checks.h"

#include "games/check_releases.h"
#include "screens/checks/catalog_step.h"
#include "startup/version.h"
#include "upgrades/catalog/catalog_cache.h"
#include "upgrades/catalog/catalog_store.h"
#include "upgrades/run_games.h"
#include "upgrades/self_update/launcher_update.h"

#include <algorithm>
#include <cstdio>

namespace sdlfe {

namespace {

std::size_t checked_games() { return std::min(upgrades::update::game_count(), max_games); }

// Takes a check record out, waits for its thread and frees it.
template <typename Check>
void end_check(std::unique_ptr<Check>& slot)
{
    std::unique_ptr<Check> check = std::move(slot);
    if (check != nullptr && check->thread.joinable()) {
        check->thread.join();
    }
}

// The record once its thread is done, joined and taken out; null before.
template <typename Check>
std::unique_ptr<Check> take_done(std::unique_ptr<Check>& slot)
{
    if (slot == nullptr || !slot->done.load()) {
        return nullptr;
    }
    if (slot->thread.joinable()) {
        slot->thread.join();
    }
    return std::move(slot);
}

} // namespace

void BackgroundChecks::start_games_check(const std::array<std::string, max_games>& installed,
                                         const std::array<bool, max_games>& wanted)
{
    if (games_check_ != nullptr && games_check_->thread.joinable()) {
        games_check_->thread.join();
    }
    games_check_ = std::make_unique<GamesCheck>();
    // The thread writes only into its own record, which lives until the
    // main thread has joined it.
    GamesCheck* record = games_check_.get();
    record->thread = std::thread([record, installed, wanted, gate = &first_frame_gate_] {
        gate->wait();
        for (std::size_t i = 0; i < checked_games(); ++i) {
            if (wanted[i]) {
                record->slots[i] = games::check_releases(static_cast<int>(i), installed[i]);
            }
        }
        record->done.store(true);
    });
}

std::unique_ptr<BackgroundChecks::GamesCheck> BackgroundChecks::take_finished_games_check()
{
    std::unique_ptr<GamesCheck> taken = take_done(games_check_);
    if (taken != nullptr) {
        games_check_taken_ = true;
    }
    return taken;
}

void BackgroundChecks::end_games_check() { end_check(games_check_); }

void BackgroundChecks::start_self_check()
{
    if (self_check_ != nullptr && self_check_->thread.joinable()) {
        self_check_->thread.join();
    }
    self_check_ = std::make_unique<SelfCheck>();
    SelfCheck* record = self_check_.get();
    record->thread = std::thread([record, gate = &first_frame_gate_] {
        gate->wait();
        record->verdict = check_launcher_update(launcher_version_text);
        record->done.store(true);
    });
}

std::optional<upgrades::update::Verdict> BackgroundChecks::take_finished_self_check()
{
    const std::unique_ptr<SelfCheck> taken = take_done(self_check_);
    if (taken == nullptr) {
        return std::nullopt;
    }
    return taken->verdict;
}

void BackgroundChecks::end_self_check() { end_check(self_check_); }

void BackgroundChecks::start_catalog_fetch(const char* reason, const CatalogStore& store, bool check_run)
{
    bool test_fetch = false;
    if (catalog_fetch_running_ || store.write_dir.empty() || !catalog_fetch_wanted(check_run, &test_fetch)) {
        return;
    }
    // A thread is started again only after the last one was joined: the
    // running flag stays up until the catalog step joins it.
    if (catalog_fetch_thread_.joinable()) {
        catalog_fetch_thread_.join();
    }
    catalog_fetch_running_ = true;
    next_catalog_fetch_ = next_catalog_fetch_time();
    catalog_fetch_done_.exchange(false);
    catalog_fetch_newer_.exchange(false);
    std::printf("kv3: launcher: catalog: fetched again (%s)\n", reason);
    catalog_fetch_thread_ = std::thread([this, store, test_fetch] {
        first_frame_gate_.wait();
        catalog_fetch_newer_.exchange(store.fetch(test_fetch));
        catalog_fetch_done_.exchange(true);
    });
}

void BackgroundChecks::take_catalog_fetch()
{
    if (!catalog_fetch_running_ || !catalog_fetch_done_.load()) {
        return;
    }
    if (catalog_fetch_thread_.joinable()) {
        catalog_fetch_thread_.join();
    }
    catalog_fetch_running_ = false;
    if (!catalog_waits_) {
        catalog_waits_ = catalog_fetch_newer_.load();
    }
}

void BackgroundChecks::catalog_taken()
{
    catalog_waits_ = false;
    catalog_wait_reason_.clear();
}

bool BackgroundChecks::catalog_wait_reason_changed(const std::string& reason)
{
    if (reason == catalog_wait_reason_) {
        return false;
    }
    catalog_wait_reason_ = reason;
    return true;
}

} // namespace sdlfe
