/*
 * Works out the folder the launcher writes into. usual_folder picks a place from KV3_USUAL_FOLDER,
 * the portable program folder or SDL's preference folder settled by orvex. choose_write_dir then
 * takes that place as it is in portable use, or else lets orvex locate the data folder from it,
 * and repeats while the player answers the error box with Try again. data_game is the game
 * description that both orvex calls share.
 */
#include "startup/write_folder.h"

#include "orvex/data/data_folder.h"
#include "orvex/data/portable.h"
#include "orvex/data/usual_folder.h"
#include "startup/platform_hooks.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstdlib>

namespace sdlfe {

std::string cut_trailing_slashes(std::string text)
{
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

namespace own {

namespace {

enum class BoxAnswer { quit = 0, try_again = 1 };

// Any answer other than Try again, or a box that SDL cannot show, gives false, so the caller quits
// instead of looping.
bool ask_try_again(const std::string& problem)
{
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(BoxAnswer::try_again), "Try again"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(BoxAnswer::quit), "Quit"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_ERROR;
    box.window = nullptr;
    box.title = "Korvath 3";
    box.message = problem.c_str();
    box.numbuttons = 2;
    box.buttons = buttons;
    int chosen = -1;
    if (!SDL_ShowMessageBox(&box, &chosen)) {
        return false;
    }
    return chosen == static_cast<int>(BoxAnswer::try_again);
}

} // namespace

const orvex::DataGame& data_game()
{
    // Built by the lambda on the first call and kept for the program's life; plain_names_only
    // follows any_letters_in_paths as it is at that moment.
    static const orvex::DataGame game = [] {
        orvex::DataGame made;
        made.name = "Korvath 3";
        made.config_files = {"kv3.cfg"};
        made.plain_names_only = !any_letters_in_paths();
        made.log_prefix = "kv3: ";
        made.normalise = [](const std::string& path) { return native_path(path); };
        return made;
    }();
    return game;
}

std::filesystem::path program_folder()
{
    const orvex::PortableState& state = orvex::portable_state();
    if (!state.on) {
        return {};
    }
    // The folder one level above the portable state's folder.
    return std::filesystem::path(state.folder).parent_path();
}

std::filesystem::path usual_folder(const std::string& game_name)
{
    if (const char* forced = std::getenv("KV3_USUAL_FOLDER")) {
        return forced;
    }
    const std::filesystem::path portable = program_folder();
    if (!portable.empty()) {
        return portable / game_name / "user-data";
    }
    std::string text;
    if (char* pref = SDL_GetPrefPath("Hexfall", game_name.c_str())) {
        text = pref;
        SDL_free(pref);
    }
    // SDL's preference path ends in a separator. Both kinds are cut, keeping at least one
    // character, before orvex settles the text.
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) {
        text.pop_back();
    }
    if (text.empty()) {
        return {};
    }
    return orvex::settle_usual_folder(text, data_game(), true);
}

bool choose_write_dir(std::string& write_dir, bool may_ask, bool* pointed)
{
    const std::string usual = usual_folder("Korvath 3").string();
    for (;;) {
        std::string folder;
        bool was_pointed = false;
        std::string problem;
        // In portable use the usual folder becomes the write folder with no search, so problem
        // stays empty, true is returned and the box is never shown.
        if (orvex::portable_state().on) {
            folder = usual;
        } else {
            const orvex::DataFolderLocation where = orvex::locate_data_folder(usual, data_game());
            folder = where.folder;
            was_pointed = where.pointed;
            problem = where.problem;
        }
        if (pointed != nullptr) {
            *pointed = was_pointed;
        }
        if (problem.empty()) {
            write_dir = folder;
            return true;
        }
        std::fprintf(stderr, "kv3: %s\n", problem.c_str());
        if (!may_ask || !ask_try_again(problem)) {
            return false;
        }
    }
}

} // namespace own
} // namespace sdlfe
