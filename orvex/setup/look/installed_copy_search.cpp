/*
 * Finds an installed copy either with the game's own hook, or by scanning each candidate place in
 * order with the game's probes and returning the first place whose scan names this game.
 */
#include "orvex/setup/look/installed_copy_search.h"

#include "orvex/finder/scan_source.h"
#include "orvex/originals/installed_copy_places.h"
#include "orvex/setup/look/look.h"

#include <vector>

namespace orvex::sdl::detail {

std::string find_installed_copy(const Game& game, const std::string& program_folder)
{
    if (game.find_installed_hook) {
        // The hook's answer is final, even when empty: the places are then not tried.
        return game.find_installed_hook(program_folder);
    }
    std::vector<std::string> candidates;
    installed_copy_places(candidates, game.places, program_folder);
    for (const std::string& candidate : candidates) {
        if (names_game(scan_source(candidate, game.probes, {}), game)) {
            return candidate;
        }
    }
    return {};
}

} // namespace orvex::sdl::detail
