// The selected main game's installed copies, as its own program lists them.
#include "screens/launcher.h"

#include "games/program_asks.h"

#include <cstdio>

namespace sdlfe {

namespace {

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

} // namespace

void Launcher::find_copies()
{
    const auto game = static_cast<std::size_t>(selected_game);
    if (status_read(selected_game) && statuses[game].setup > 0 && statuses[game].play > 0) {
        find_copies_served();
    } else {
        copies.clear();
    }
}

void Launcher::find_copies_served()
{
    copies.clear();
    const int game = selected_game == 1 ? 1 : 0;
    std::vector<std::string> words{"--copies"};
    add_program_arguments(words, game);
    orvex::SetupMessage answer;
    const auto on_line = [this](const orvex::SetupMessage& line) {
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
    // Nothing can cancel this short ask: it runs on the main thread, which
    // shows no CANCEL while it waits.
    const bool answered = games::kit_setup(programs[static_cast<std::size_t>(game)], words, copies_seconds,
                                           [](const orvex::SetupMessage&) { return true; }, answer, on_line);
    if (!answered || !answer.ok) {
        std::printf("kv3: launcher: games: %s: --copies: %s\n", upgrades::update::game_row(game).key,
                    answer.summary.c_str());
    }
}

} // namespace sdlfe
