/*
 * Asks the catalog, on a background thread, for sources of the needs named by row index, one need
 * after another. Answers and reasons are stored per asked need, with needs_done set last. Only one
 * ask runs at a time. Without a catalog to ask or a work folder, the rows get a note instead and
 * needs_asking stays false.
 */
#include "orvex/setup/screen/screen.h"

#include "orvex/sdl/thread_start.h"
#include "orvex/setup/screen/catalog_addresses.h"
#include "orvex/update/originals/original_work_folder.h"
#include "orvex/update/catalog/signed_catalog.h"

#include <string>
#include <utility>
#include <vector>

namespace orvex::sdl {

namespace {

// Gives each asked row that exists the same note.
void note_rows(Screen& screen, const std::vector<std::uint64_t>& asked, const std::string& note)
{
    for (const std::uint64_t row : asked) {
        if (row < screen.rows.size()) {
            screen.rows[row].note = note;
        }
    }
}

} // namespace

void Screen::ask_needs(const std::vector<std::uint64_t>& asked_in, bool download_when_answered)
{
    // A second ask while one is running is dropped, leaving its rows as they were.
    if (needs_asking) {
        return;
    }
    const Game& the_game = *game;
    // An index past the Game's needs names nothing to ask for.
    std::vector<std::uint64_t> asked;
    // Rows are checked against the Game's needs, so the need lookups below stay in range.
    for (const std::uint64_t row : asked_in) {
        if (row < the_game.needs.size()) {
            asked.push_back(row);
        }
    }
    const std::vector<std::string> addresses = catalog_addresses_to_ask(the_game.catalog_addresses, allow_file);
    if (addresses.empty() || the_game.catalog_keys.empty()) {
        // With addresses and keys named but none left to ask, the rows get the test-run note.
        const bool named = !the_game.catalog_addresses.empty() && !the_game.catalog_keys.empty();
        note_rows(*this, asked,
                  named ? "not found on this computer (no download in a test run)"
                        : "not found on this computer, and this game names no download for it");
        log("needs: no catalog asked");
        return;
    }
    if (needs_folder.empty()) {
        std::string why;
        // The "-needs" suffix keeps this work folder apart from the originals one; it is made once
        // per Screen.
        needs_folder = original_work_folder(options.download_folder, the_game.key + "-needs", &why);
        if (needs_folder.empty()) {
            note_rows(*this, asked, "it can't be downloaded (" + why + ")");
            log("needs: no catalog asked: %s", why);
            return;
        }
    }
    // The earlier ask's thread has set needs_done but may not have returned yet; joining it lets
    // needs_thread start again.
    if (needs_thread.joinable()) {
        needs_thread.join();
    }
    needs_asking = true;
    needs_download_when_answered = download_when_answered;
    // Cleared before the new thread starts, so an earlier answer is not taken for this one.
    needs_done.exchange(false);
    // Answers line up with needs_asked_rows by position: answer i belongs to row
    // needs_asked_rows[i].
    needs_asked_rows = asked;

    std::vector<std::string> keys;
    std::vector<std::string> versions;
    for (const std::uint64_t row : asked) {
        keys.push_back(the_game.needs[row].need_key);
        versions.push_back(the_game.needs[row].need_version);
    }
    log("needs: asking %s", addresses.front());
    // The thread touches nothing of the Screen but the answers, the reasons
    // and, last, needs_done; the window reads them only after that.
    std::string refused;
    const bool started = start_thread(
        needs_thread,
        [this, addresses, catalog_keys = the_game.catalog_keys, keys = std::move(keys),
         versions = std::move(versions), folder = needs_folder, local = allow_file] {
            std::vector<std::vector<orvex::OriginalSource>> answers(keys.size());
            std::vector<std::string> reasons(keys.size());
            const auto keep_going = [this](double) { return !stop.load(); };
            for (std::size_t i = 0; i < keys.size(); ++i) {
                // A stop ends the loop early, leaving the later answers and reasons empty.
                if (stop.load()) {
                    break;
                }
                fetch_original_sources(addresses, catalog_keys, keys[i], folder, local, keep_going, &answers[i],
                                       &reasons[i], versions[i]);
            }
            needs_answers = std::move(answers);
            needs_reasons = std::move(reasons);
            needs_done.exchange(true);
        },
        &refused);
    if (!started) {
        // Answered at once: every asked need has nothing, and the same why.
        needs_answers.assign(asked.size(), {});
        needs_reasons.assign(asked.size(), kAskCouldNotStart + refused);
        needs_done.exchange(true);
    }
}

} // namespace orvex::sdl
