/*
 * Decides at start which usual data folder a game uses, and moves an older family folder into
 * place when asked. After a successful move it writes a marker in the new folder and a pointer
 * file in the recreated old folder. It then rewrites the config paths of every game folder in the
 * family, using old-to-new pairs found through those pointers.
 */
#include "orvex/data/usual_folder.h"

#include "orvex/text/code_page.h"
#include "orvex/data/config_paths.h"
#include "orvex/data/data_folder.h"
#include "orvex/data/older_family_folder.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/data/portable.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace orvex {

namespace fs = std::filesystem;

namespace {

// The folders in `family`, links followed; a listing error ends the list.
std::vector<fs::path> folders_in(const fs::path& family)
{
    std::vector<fs::path> folders;
    std::error_code ec;
    for (auto it = fs::directory_iterator(family, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (is_folder(it->path())) {
            folders.push_back(it->path());
        }
    }
    return folders;
}

fs::path without_trailing_separator(fs::path path)
{
    // For example, "/a/b/" has an empty filename, so it becomes "/a/b" and stops there. "/" is its
    // own parent, so the root is never stripped.
    while (!path.empty() && path.filename().empty() && path.parent_path() != path) {
        path = path.parent_path();
    }
    return path;
}

} // namespace

std::string settle_usual_folder(const std::string& usual, const DataGame& game, bool move)
{
    if (portable_state().on) {
        return usual;
    }
    const std::string old = older_family_folder(usual);
    if (old.empty() || !is_folder(old)) {
        return usual;
    }
    if (!move) {
        std::error_code ec;
        // Without a move, the old folder is used only while usual is missing or empty and old
        // holds no pointer, that is, it was never moved out. A failing emptiness check counts as
        // not empty.
        const bool empty_or_missing = !path_exists(usual) || (is_folder(usual) && fs::is_empty(usual, ec) && !ec);
        if (!empty_or_missing || path_exists(fs::path(old) / data_pointer_name)) {
            return usual;
        }
        return old;
    }

    const OldFolderMove moved = move_old_family_folder(old, usual, {data_pointer_name});
    // Outcome 2 logs the mover's message and keeps the old folder. Any outcome other than 1 or 2
    // falls back to usual without a log line.
    if (moved.outcome == 2) {
        std::fprintf(stderr, "%sthe family folder: %s; %s stays in use\n", game.log_prefix.c_str(),
                     moved.message.c_str(), old.c_str());
        return old;
    }
    if (moved.outcome != 1) {
        return usual;
    }

    const DataFolderLocation where = locate_data_folder(usual, game);
    if (!where.pointed && !path_exists(fs::path(usual) / data_marker_name)) {
        write_small_text((fs::path(usual) / data_marker_name).string(), data_marker_text(game));
    }
    // Earlier versions of a game still look in the old place.
    std::error_code ec;
    // The old folder is made again because the move took it away. Its pointer names the pointed
    // data folder when there is one, else usual.
    fs::create_directories(old, ec);
    write_small_text((fs::path(old) / data_pointer_name).string(), (where.pointed ? where.folder : usual) + "\n");

    // Every game folder of the family moved from the old family folder, now
    // or at an earlier start, left its pointer there.
    const fs::path family = without_trailing_separator(usual).parent_path();
    const fs::path old_family = fs::path(old).parent_path();
    const std::vector<fs::path> folders = folders_in(family);
    std::vector<FolderMove> moves;
    for (const fs::path& folder : folders) {
        // Each family folder pairs with the same name under the old family. A pair becomes a move
        // only when the old side holds a pointer and both paths convert to text.
        const fs::path counterpart = old_family / folder.filename();
        std::string from_text;
        std::string to_text;
        if (path_exists(counterpart / data_pointer_name) && path_text(counterpart, from_text) &&
            path_text(folder, to_text)) {
            moves.emplace_back(from_text, to_text);
        }
    }
    for (const fs::path& folder : folders) {
        std::string folder_text;
        if (!path_text(folder, folder_text)) {
            continue;
        }
        const DataFolderLocation data = locate_data_folder(folder_text, game);
        for (const std::string& config : game.config_files) {
            rewrite_moved_paths((fs::path(data.folder) / config).string(), moves);
        }
    }
    std::printf("%sthe family folder: %s moved to %s (a pointer left there for earlier versions)\n",
                game.log_prefix.c_str(), old.c_str(), usual.c_str());
    return usual;
}

} // namespace orvex
