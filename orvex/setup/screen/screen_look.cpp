/*
 * Starts the job that looks at a chosen copy, and words the confirm screen afterwards. look_at
 * makes a fresh Found, shares it with the job that fills it, and keeps it in found for
 * install_now. describe_install then uses that Found to decide whether the game plays where it is
 * or is copied into the install folder, and sets confirm_text and where_text to match.
 */
#include "orvex/setup/screen/screen.h"

#include "orvex/setup/jobs/install.h"
#include "orvex/setup/look/look.h"
#include "orvex/setup/words/source_line.h"

#include <memory>
#include <string>
#include <utility>

namespace orvex::sdl {

void Screen::look_at(const std::string& place, const std::string& picked)
{
    // A new Found for each look, so a job still holding the old one cannot fill in the new answer.
    found = std::make_shared<orvex::Found>();
    auto next = std::make_unique<Work>();
    next->kind = JobKind::look;
    next->title = "LOOKING AT YOUR GAME";
    next->subtitle = downloaded_file.empty() ? place : source_line(*this);
    // The Game outlives the window and every job of it.
    start_work(std::move(next), [&the_game = *game, place, picked, filled = found](const ProgressCallback& progress) {
        return detail::look(the_game, place, picked, filled.get(), progress);
    });
}

void Screen::describe_install()
{
    std::string in_place;
    if (found) {
        in_place = detail::in_place_folder(*game, *found, install_folder, options, !downloaded_file.empty());
    }
    // A non-empty in-place folder wins over the install folder.
    plays_in_place = !in_place.empty();
    if (plays_in_place) {
        confirm_text = source_words + " It is played where it is: nothing is copied, and nothing is written into it.";
        where_text = in_place;
        log("game files read where they are, %s", where_text);
        return;
    }
    confirm_text = source_words + " Your own files are only read, and may be deleted afterwards.";
    where_text = detail::install_folder(install_folder, options.files_folder);
    log("game files into %s", where_text);
}

} // namespace orvex::sdl
