// The selected main game's installed copies, as its own program lists them:
// asked on the calling thread, or for a press on a thread of its own.
#include "screens/games/copies.h"
#include "screens/games/game_finder.h"

#include "screens/launcher.h"

#include "games/programs/program_asks.h"
#include "net/closing.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace sdlfe {

namespace {

// The status line while a copies ask runs.
const std::string looking_words = "Looking for the copies of ";

// ", nothing missing" or ", missing music and movies".
std::string missing_words(const std::vector<std::string>& missing)
{
    if (missing.empty()) {
        return ", nothing missing";
    }
    std::string words = ", missing ";
    for (std::size_t i = 0; i < missing.size(); ++i) {
        words += (i == 0 ? "" : " and ") + missing[i];
    }
    return words;
}

// Asks `program` "--setup" with `words` and gives the copies it lists; logs
// each, and the summary of an ask that failed. `keep_going` may stop it.
std::vector<CopyEntry> ask_copies(const std::string& program, const std::vector<std::string>& words, const char* key,
                                   const std::function<bool()>& keep_going)
{
    std::vector<CopyEntry> copies;
    orvex::SetupMessage answer;
    const auto on_line = [&copies](const orvex::SetupMessage& line) {
        if (line.copy.empty()) {
            return;
        }
        CopyEntry entry;
        entry.path = line.copy;
        entry.version = line.data.empty() ? "unknown" : line.data;
        entry.in_use = line.in_use;
        entry.missing = line.missing;
        std::printf("kv3: launcher: copy %s: %s%s%s\n", entry.path.c_str(), entry.version.c_str(),
                    entry.in_use ? ", in use" : "", missing_words(entry.missing).c_str());
        copies.push_back(std::move(entry));
    };
    const bool answered = games::kit_setup(program, words, GameFinder::copies_seconds,
                                           [&keep_going](const orvex::SetupMessage&) { return keep_going(); },
                                           answer, on_line);
    if (!answered || !answer.ok) {
        std::printf("kv3: launcher: games: %s: --copies: %s\n", key, answer.summary.c_str());
    }
    return copies;
}

} // namespace

bool GameFinder::copies_served() const
{
    const auto game = static_cast<std::size_t>(launcher.selected_game);
    return launcher.queries.status_read(launcher.selected_game) && launcher.games[game].status.setup > 0 &&
           launcher.games[game].status.play > 0;
}

void GameFinder::find_copies()
{
    if (copies_served()) {
        find_copies_served();
    } else {
        launcher.copies.clear();
    }
}

void GameFinder::find_copies_served()
{
    launcher.copies.clear();
    const int game = launcher.selected_game == 1 ? 1 : 0;
    std::vector<std::string> words{"--copies"};
    launcher.queries.add_program_arguments(words, game);
    // Nothing can cancel this short ask: it runs on the main thread, which
    // shows no CANCEL while it waits.
    launcher.copies.set(ask_copies(launcher.games[static_cast<std::size_t>(game)].program, words,
                                   upgrades::update::game_row(game).key, [] { return true; }));
}

void GameFinder::open_copies_when_asked()
{
    if (launcher.copies.asking()) {
        return;
    }
    if (!copies_served()) {
        launcher.copies.clear();
        launcher.view.status.clear();
        launcher.view.screen = ScreenKind::copies;
        launcher.builder.build_screen();
        return;
    }
    launcher.copies.clear();
    const int game = launcher.selected_game == 1 ? 1 : 0;
    std::vector<std::string> words{"--copies"};
    launcher.queries.add_program_arguments(words, game);
    const std::shared_ptr<CopiesAsk> ask = launcher.copies.start_ask(game, launcher.view.screen);
    launcher.notice(looking_words + std::string(upgrades::update::game_row(game).name) + "...");
    // The thread holds its own reference: the record outlives a launcher
    // that lets go of it first. Only a closing launcher stops the ask.
    std::thread([ask, program = launcher.games[static_cast<std::size_t>(game)].program, words = std::move(words),
                 key = upgrades::update::game_row(game).key] {
        ask->copies = ask_copies(program, words, key, [] { return !launcher_closing.load(); });
        ask->done.store(true);
    }).detach();
    launcher.builder.build_screen();
}

void GameFinder::take_copies_ask()
{
    const std::shared_ptr<CopiesAsk> ask = launcher.copies.take_finished_ask();
    if (ask == nullptr) {
        return;
    }
    if (launcher.view.status.starts_with(looking_words)) {
        launcher.view.status.clear();
    }
    // Another main game chosen meanwhile: the answer is of the other one.
    if (ask->game != (launcher.selected_game == 1 ? 1 : 0)) {
        launcher.builder.build_screen();
        return;
    }
    launcher.copies.set(ask->copies);
    if (launcher.view.screen == launcher.copies.asked_from()) {
        launcher.view.screen = ScreenKind::copies;
    }
    launcher.builder.build_screen();
}

} // namespace sdlfe
