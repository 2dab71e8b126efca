#include "orvex/setup/look/look.h"

#include "orvex/finder/scan_source.h"

#include <filesystem>
#include <utility>

namespace orvex::sdl::detail {

namespace {

// How sentences name the place looked at: the last part of `picked`, else
// of `where`; `where` as given when that part is empty (a path ending in
// "/", a root).
std::string place_name(const std::string& where, const std::string& picked)
{
    const std::string shown = picked.empty() ? where : picked;
    std::string name = std::filesystem::path(shown).filename().string();
    return name.empty() ? where : name;
}

// The game's why_not_hook answer: about `picked` first, then about `where`;
// empty without the hook, and once either call throws.
std::string why_not(const Game& game, const std::string& where, const std::string& picked)
{
    if (!game.why_not_hook) {
        return {};
    }
    try {
        std::string answer;
        if (!picked.empty()) {
            answer = game.why_not_hook(picked);
        }
        if (answer.empty()) {
            answer = game.why_not_hook(where);
        }
        return answer;
    } catch (...) {
        // The game's own hook failed: the kit words it itself.
        return {};
    }
}

// "No copy of <name> was found in <place>." and the reason the scan gave
// first, as the player reads it.
std::string not_found_words(const Game& game, const std::string& place, const std::string& report)
{
    std::string message = "No copy of " + game.name + " was found in " + place + ".";
    std::string reason = report.substr(0, report.find('\n'));
    reason.erase(0, reason.find_first_not_of(' '));
    if (reason.empty()) {
        return message;
    }
    message += " " + reason;
    const char last = message.back();
    if (last != '.' && last != '!' && last != '?') {
        message += ".";
    }
    return message;
}

} // namespace

bool names_game(const Found& found, const Game& game)
{
    return found.kind != 0 && found.game == game.key;
}

Found scan_path(const Game& game, const std::string& path)
{
    Found found;
    if (!game.look_hook) {
        return found;
    }
    try {
        if (!game.look_hook(path, &found)) {
            found = Found();
        }
    } catch (...) {
        // A hook that fails has found nothing.
        found = Found();
    }
    if (found.game != game.key) {
        found = Found();
    }
    if (found.kind != 0 && found.where.empty()) {
        found.where = path;
    }
    return found;
}

InstallResult look(const Game& game, const std::string& where, const std::string& picked, Found* found,
                   const ProgressCallback& progress)
{
    const std::string place = place_name(where, picked);
    *found = Found();
    if (!picked.empty()) {
        *found = scan_path(game, picked);
    }
    if (found->kind == 0) {
        const std::string title = "Looking into " + place;
        std::function<bool(double, const std::string&)> adapter;
        if (progress) {
            adapter = [&](double fraction, const std::string& line) {
                return progress(Progress{title, fraction, line, {}});
            };
        }
        *found = scan_source(where, game.probes, adapter);
        if (game.look_hook && !found->cancelled && !names_game(*found, game)) {
            Found hooked = scan_path(game, where);
            if (hooked.kind != 0) {
                *found = std::move(hooked);
            }
        }
    }

    InstallResult result;
    result.stopped = found->cancelled;
    if (names_game(*found, game)) {
        result.ok = true;
        if (found->cancelled) {
            result.message = kStoppedMessage;
        }
        return result;
    }
    if (found->cancelled) {
        result.message = kStoppedMessage;
        return result;
    }
    result.message = why_not(game, where, picked);
    if (result.message.empty()) {
        result.message = not_found_words(game, place, found->report);
    }
    return result;
}

} // namespace orvex::sdl::detail
