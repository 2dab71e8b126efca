// A game that needs other games of the family: before its first install,
// and from its card, the missing ones are offered in one question with one
// size, once every one of them has been judged by the release check.
#include "screens/launcher.h"

#include <cctype>
#include <cstdio>

#include "screens/view/screen_texts.h"
#include "upgrades/run_games.h"

namespace sdlfe {

namespace {

// Why a need the release check judged cannot be installed from here now.
std::string cannot_reason(const Launcher& launcher, int need, int state)
{
    // State 1 gets the connection text. Any other state uses the first line of the release text,
    // with a trailing colon dropped and the first letter lowercased. For example, "Needs a newer
    // system:\nmore" becomes "needs a newer system".
    if (state == 1) {
        return "check the internet connection";
    }
    std::string reason = release_text(launcher, need);
    reason = reason.substr(0, reason.find('\n'));
    if (!reason.empty() && reason.back() == ':') {
        reason.pop_back();
    }
    if (!reason.empty()) {
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    }
    return reason;
}

// The question's "Install ...?" word for n installable needs.
std::string install_word(std::size_t n, bool only)
{
    // n counts only the needs. When the game itself is installed too, it adds one: n 1 gives
    // "both", n 2 gives "all three", and n 3 gives "all 4".
    if (only) {
        return n == 1 ? "it" : "them";
    }
    if (n == 1) {
        return "both";
    }
    if (n == 2) {
        return "all three";
    }
    return "all " + std::to_string(n + 1);
}

} // namespace

bool Actions::check_needs(int game, bool only)
{
    // The needs state is reset first, so a false return always leaves kept.needs empty and
    // needs_game at -1.
    kept.needs.clear();
    kept.needs_bytes = 0;
    kept.needs_game = -1;
    kept.needs_only = only;
    kept.needs_from_press = only;
    if (!game_of_run(game)) {
        return false;
    }
    const upgrades::update::CatalogGame& entry = upgrades::update::catalog_game(upgrades::update::to_game(game));
    std::vector<int> waiting;
    std::vector<int> cannot;
    std::string reason;
    for (const std::string& key : entry.needs) {
        upgrades::update::Game found = 0;
        // Needs are skipped when their key is unknown, when the game is not one this run handles,
        // or when the key names the game itself.
        if (!upgrades::update::find_game(key, found) || !game_of_run(found) || found == game) {
            continue;
        }
        const auto i = static_cast<std::size_t>(found);
        // A need that already has a program, or was given one, is not missing.
        if (launcher.games[i].program_given || !launcher.games[i].program.empty()) {
            continue;
        }
        const int state = launcher.games[i].check.state;
        // A check state of 0 means the need is still waiting, 3 means it can be installed, and any
        // other state means it cannot be installed now.
        if (state == 0) {
            waiting.push_back(found);
        } else if (state == 3) {
            kept.needs.push_back(found);
        } else {
            const std::string why = cannot_reason(launcher, found, state);
            // Only the first need that cannot be installed gives the reason shown in the question.
            if (cannot.empty()) {
                reason = why;
            }
            cannot.push_back(found);
            std::printf("kv3: launcher: needs: %s needs %s, which cannot be installed from here now (%s)\n",
                        entry.key.c_str(), key.c_str(), why.c_str());
        }
    }
    // If any need is still waiting for its check, no question is asked yet. The game and the only
    // flag are kept in needs_waiting, and the true return stops install_or_update.
    if (!waiting.empty()) {
        kept.needs.clear();
        kept.needs_waiting = sdlfe::NeedsWaiting{game, only};
        const std::string names = game_names_text(waiting);
        launcher.notice("Checking " + names + "...");
        std::printf("kv3: launcher: needs: %s waits for %s's check\n", entry.key.c_str(), names.c_str());
        std::fflush(stdout);
        launcher.builder.build_screen();
        return true;
    }
    kept.needs_waiting = sdlfe::NeedsWaiting{};
    // With nothing missing, false lets install_or_update go on to ask for the install place.
    if (kept.needs.empty() && cannot.empty()) {
        return false;
    }
    // The size shown in the question is the sum of the needs plan's meter items.
    for (const JobEnds::MeterItem& item : launcher.job_ends.needs_plan(game)) {
        kept.needs_bytes += item.size;
    }
    std::string text;
    if (!kept.needs.empty()) {
        text = entry.name + " needs " + game_names_text(kept.needs) + ". Install " +
               install_word(kept.needs.size(), only) + "? Up to " +
               megabytes_text(kept.needs_bytes) + ".";
    }
    if (!cannot.empty()) {
        text += text.empty() ? entry.name + " needs " : " It also needs ";
        text += game_names_text(cannot) + ", which can't be downloaded right now (" + reason + ")";
        // Unless there are installable needs, or only the needs were asked for, the question
        // offers the game on its own.
        text += !kept.needs.empty() || only ? "." : ". Install " + entry.name + " on its own?";
    }
    launcher.view.confirm_text = text;
    kept.needs_game = game;
    launcher.view.confirm_kind = Launcher::ConfirmKind::needs;
    launcher.view.screen = Launcher::ScreenKind::confirm;
    launcher.view.status.clear();
    std::printf("kv3: launcher: needs: %s\n", text.c_str());
    std::fflush(stdout);
    launcher.builder.build_screen();
    // When the script option is set, the install-needs press is made without the player.
    if (launcher.options.script.needs_go) {
        activate(Launcher::id_install_needs);
    }
    return true;
}

} // namespace sdlfe
