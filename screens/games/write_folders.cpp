// Where each game keeps its player data, what its program is told on every
// call, and whether its program may be asked at all.
#include "screens/games/game_queries.h"

#include "screens/launcher.h"

#include "games/programs/program_files.h"
#include "games/write_folders.h"
#include "orvex/data/data_folder.h"
#include "orvex/data/portable.h"
#include "startup/write_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace sdlfe {

namespace {

bool env_set(const char* name) { return std::getenv(name) != nullptr; }

} // namespace

std::string GameQueries::expansion_write_folder() const
{
    if (!launcher.options.qm_write_dir.empty()) {
        return launcher.options.qm_write_dir;
    }
    if (!launcher.installs.expansion_write_kept.empty()) {
        return launcher.installs.expansion_write_kept;
    }
    const std::string usual = expansion_usual_folder();
    if (usual.empty()) {
        return {};
    }
    // A player who moved the expansion's data left a pointer in its usual
    // folder; in portable use there is no such pointer to follow.
    launcher.installs.expansion_write_kept =
        orvex::portable_state().on ? usual : orvex::locate_data_folder(usual, own::data_game()).folder;
    return launcher.installs.expansion_write_kept;
}

std::string GameQueries::selected_write_folder() const
{
    return launcher.selected_game == 1 ? expansion_write_folder() : launcher.options.write_dir;
}

std::string GameQueries::game_write_folder(int game) const
{
    // A hidden or screenshot run looks at the player's folders only where
    // the environment points it.
    const bool normal = !launcher.options.hidden && launcher.options.shot_file.empty();
    switch (game) {
    case 0:
        return launcher.options.write_dir;
    case 1:
        return normal || env_set("KV3_QM_WRITE_DIR") || env_set("KV3_USUAL_FOLDER") ? expansion_write_folder()
                                                                                    : std::string();
    case 2:
    case 3: {
        if (!normal && !env_set("KV3_USUAL_FOLDER")) {
            return {};
        }
        const std::filesystem::path usual = own::usual_folder("Korvath 3");
        if (usual.empty()) {
            return {};
        }
        return (usual.parent_path() / (game == 2 ? "Korvath 1 Rewoven" : "Korvath 1 Rewrought")).string();
    }
    default:
        return {};
    }
}

bool GameQueries::may_ask_status(int game) const
{
    if (game > 2) {
        return true;
    }
    if (game < 0) {
        return false;
    }
    const auto i = static_cast<std::size_t>(game);
    const std::string& program = launcher.games[i].program;
    if (!launcher.games.program_stamp_of(program).empty()) {
        return true;
    }
    // A linked AppImage carries no stamp of ours, but it answered for this
    // game when it was linked.
    return is_appimage(program) && program == launcher.games[i].linked_program &&
           !launcher.games[i].linked_version.empty();
}

bool GameQueries::status_covers(int game, const std::string& folder) const
{
    if (game != 0 && game != 1) {
        return false;
    }
    const auto i = static_cast<std::size_t>(game);
    if (!launcher.checks.status_answered(i) || launcher.games[i].status.setup <= 0) {
        return false;
    }
    if (folder.empty()) {
        return true;
    }
    const std::string& where = launcher.games[i].status.files_where;
    if (where.empty()) {
        return false;
    }
    std::error_code ec;
    const bool same = std::filesystem::equivalent(where, folder, ec);
    return same && !ec;
}

} // namespace sdlfe
