// Each game's status asks: the start-up batch's thread and its answer, the
// later ask on a detached thread with the press it carries, and whether the
// game's status holds an answer.
#include "screens/checks/background_checks.h"


namespace sdlfe {

void BackgroundChecks::start_status_thread(std::size_t game, std::function<void(StatusAnswer&)> ask)
{
    std::thread& thread = status_threads_[game];
    if (thread.joinable()) {
        thread.join();
    }
    StatusAnswer* answer = &asks_[game].thread_answer;
    thread = std::thread([answer, ask = std::move(ask)] { ask(*answer); });
}

std::optional<BackgroundChecks::StatusAnswer> BackgroundChecks::take_status_thread(std::size_t game)
{
    std::thread& thread = status_threads_[game];
    if (!thread.joinable()) {
        return std::nullopt;
    }
    thread.join();
    return asks_[game].thread_answer;
}

bool BackgroundChecks::later_ask_pending(int game) const
{
    if (game < 0 || static_cast<std::size_t>(game) >= max_games) {
        return false;
    }
    const std::shared_ptr<LaterAsk>& ask = asks_[static_cast<std::size_t>(game)].later_ask;
    return ask != nullptr && !ask->done.load();
}

bool BackgroundChecks::later_asks_pending() const
{
    for (const StatusAsk& record : asks_) {
        if (record.later_ask != nullptr && !record.later_ask->done.load()) {
            return true;
        }
    }
    return false;
}

void BackgroundChecks::keep_press(std::size_t game, int press, bool offer)
{
    if (press != 0) {
        asks_[game].pending_press = press;
    }
    if (offer) {
        asks_[game].offer_setup = true;
    }
}

void BackgroundChecks::start_later_ask(std::size_t game, const std::string& program,
                                       std::function<void(LaterAsk&)> ask)
{
    auto record = std::make_shared<LaterAsk>();
    record->program = program;
    asks_[game].later_ask = record;
    // The thread holds its own reference: the record outlives a launcher
    // that lets go of it first.
    std::thread([record, ask = std::move(ask)] {
        ask(*record);
        record->done.exchange(true);
    }).detach();
}

std::optional<BackgroundChecks::TakenAsk> BackgroundChecks::take_later_ask(std::size_t game)
{
    StatusAsk& record = asks_[game];
    const std::shared_ptr<LaterAsk> ask = record.later_ask;
    if (ask == nullptr || !ask->done.load()) {
        return std::nullopt;
    }
    record.later_ask.reset();
    TakenAsk taken{ask->program, ask->answer, ask->ok, ask->reason, record.pending_press, record.offer_setup};
    record.pending_press = 0;
    record.offer_setup = false;
    return taken;
}

} // namespace sdlfe
