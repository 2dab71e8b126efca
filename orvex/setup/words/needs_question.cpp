/*
 * Builds the small needs screen's question from the Screen's rows and the Game's needs, matched by
 * index up to the shorter list. A need is named only when its row has no place yet and the ask
 * offered it at least one source.
 */
#include "orvex/setup/words/needs_question.h"

#include "orvex/text/join_texts.h"

#include <cstddef>
#include <string>
#include <vector>

namespace orvex::sdl {

std::string needs_question(const Screen& screen)
{
    const Game& game = *screen.game;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < screen.rows.size() && i < game.needs.size(); ++i) {
        if (screen.rows[i].place.empty() && !screen.rows[i].sources.empty()) {
            names.push_back(game.needs[i].need_name + "'s");
        }
    }
    const std::string& short_name = game.short_name.empty() ? game.name : game.short_name;
    return short_name + " also needs " + orvex::join_spoken(names) + " game files. Download them?";
}

} // namespace orvex::sdl
