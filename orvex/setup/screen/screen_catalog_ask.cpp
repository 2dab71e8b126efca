/*
 * Starts, at most once per Screen, a background ask of the game's signed catalog for the original
 * sources. The result goes into catalog_answer and catalog_reason, and catalog_done is set last.
 * Every path after catalog_asking is set ends with catalog_done set, either at once or from the
 * thread. The paths that return earlier leave catalog_asking false.
 */
#include "orvex/setup/screen/screen.h"

#include "orvex/sdl/thread_start.h"
#include "orvex/setup/screen/catalog_addresses.h"
#include "orvex/update/originals/original_work_folder.h"
#include "orvex/update/catalog/signed_catalog.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace orvex::sdl {

void Screen::ask_catalog()
{
    const Game& the_game = *game;
    // Once per window: a second ask would find the first one's thread.
    if (catalog_asked) {
        return;
    }
    // A game missing any of addresses, key or keys is never asked, and catalog_asked stays false.
    if (the_game.catalog_addresses.empty() || the_game.catalog_key.empty() || the_game.catalog_keys.empty()) {
        return;
    }
    catalog_asked = true;
    std::vector<std::string> addresses = catalog_addresses_to_ask(the_game.catalog_addresses, allow_file);
    if (addresses.empty()) {
        log("original: not asked (HEXFALL_KIT_TEST: no network)");
        return;
    }
    catalog_asking = true;
    std::string why;
    // The work folder made here is kept in originals_folder, and start_download reuses it when it
    // is not empty.
    originals_folder = original_work_folder(options.download_folder, the_game.key, &why);
    if (originals_folder.empty()) {
        catalog_reason = why;
        catalog_done.exchange(true);
        return;
    }
    log("original: asking %s for %s", addresses.front(), the_game.catalog_key);
    std::string refused;
    const bool started = start_thread(
        catalog_thread,
        [this, addresses = std::move(addresses), keys = the_game.catalog_keys, key = the_game.catalog_key,
         folder = originals_folder, local = allow_file, version = the_game.version] {
            std::vector<orvex::OriginalSource> sources;
            std::string reason;
            // The progress hook answers false once stop is set.
            fetch_original_sources(addresses, keys, key, folder, local, [this](double) { return !stop.load(); },
                                   &sources, &reason, version);
            // Answer and reason are stored under catalog_mutex before catalog_done, so a reader
            // that sees done finds both filled.
            const std::lock_guard<std::mutex> lock(catalog_mutex);
            catalog_answer = std::move(sources);
            catalog_reason = std::move(reason);
            catalog_done.exchange(true);
        },
        &refused);
    if (!started) {
        // Answered at once, like a work folder that could not be made.
        catalog_reason = kAskCouldNotStart + refused;
        catalog_done.exchange(true);
    }
}

} // namespace orvex::sdl
