/*
 * Decides how a copy of a game that the launcher did not install can be removed, and finds a
 * game's program inside a path the player picked. how_to_remove resolves the program's real path
 * and classes it as an AppImage, a macOS app bundle or a folder with a Windows uninstaller. It
 * then refuses when the thing to remove also holds another game's program or the launcher itself.
 * program_in maps a picked folder, bundle or file to the program path that how_to_remove then
 * judges.
 */
#include "games/removal/how_to_remove.h"

#include "games/programs/program_files.h"
#include "orvex/originals/game_records.h"

#include <filesystem>

namespace sdlfe::games {

namespace fs = std::filesystem;

namespace {

// The Windows uninstaller of a folder: an unins*.exe with its .dat beside it;
// of several, the greatest path (the newest install's).
std::string windows_uninstaller(const fs::path& folder)
{
    std::string best;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path entry = it->path();
        const std::string name = lower_case(entry.filename().string());
        // Names are compared lower-cased, so "Unins000.EXE" matches as well.
        if (name.rfind("unins", 0) != 0 || !ends_with(name, ".exe")) {
            continue;
        }
        fs::path data = entry;
        data.replace_extension(".dat");
        std::error_code data_ec;
        // Paths are compared as strings: when unins000.exe and unins001.exe both have a .dat,
        // unins001.exe wins.
        if (fs::is_regular_file(data, data_ec) && entry.string() > best) {
            best = entry.string();
        }
    }
    return best;
}

} // namespace

Removal how_to_remove(const std::string& program, upgrades::update::Game game)
{
    Removal removal;
    std::error_code ec;
    // An empty path, an install with a game record, or a program that is not a regular file all
    // give kind 0 with no words.
    if (program.empty() || orvex::has_game_record(program) || !fs::is_regular_file(program, ec)) {
        return removal;
    }
    const fs::path canonical = fs::weakly_canonical(program, ec);
    // When the path cannot be resolved, the given path is used as it stands.
    const fs::path real = ec ? fs::path(program) : canonical;
    const fs::path folder = real.parent_path();
    fs::path owner;

    const fs::path contents = folder.parent_path();
    const fs::path bundle = contents.parent_path();
    // The AppImage test comes first, so an AppImage inside a bundle's Contents/MacOS goes to the
    // trash on its own, without its bundle.
    if (ends_with(lower_case(real.string()), ".appimage")) {
        removal.kind = 2;
        owner = real;
    } else if (folder.filename() == "MacOS" && contents.filename() == "Contents" &&
               lower_case(bundle.extension().string()) == ".app") {
        removal.kind = 2;
        owner = bundle;
    } else {
        const std::string uninstaller = windows_uninstaller(folder);
        if (uninstaller.empty()) {
            removal.words = "It is in a folder of its own: delete that yourself";
            return removal;
        }
        removal.kind = 1;
        removal.target = uninstaller;
        owner = folder;
    }
    if (removal.kind == 2) {
        removal.target = owner.string();
    }

    // An AppImage is its own owner and skips this test; a bundle or uninstaller folder that holds
    // another game's program beside this one is refused.
    if (owner != real) {
        // Removing the package or running its uninstaller would take the
        // other game with it.
        const std::size_t count = upgrades::update::game_count();
        for (std::size_t other = 0; other < count; ++other) {
            if (static_cast<upgrades::update::Game>(other) == game) {
                continue;
            }
            const upgrades::update::GameRow& row = upgrades::update::game_row(static_cast<upgrades::update::Game>(other));
            std::error_code other_ec;
            if (*row.program != '\0' && fs::is_regular_file(folder / row.program, other_ec)) {
                return Removal{0, "", std::string("It is in one package with ") + row.name};
            }
        }
    }

    const std::string own = orvex::own_program_path();
    if (!own.empty()) {
        std::error_code own_ec;
        const fs::path own_canonical = fs::weakly_canonical(own, own_ec);
        const std::string own_text = own_ec ? own : own_canonical.string();
        const std::string owner_text = owner.string();
        // The added slash keeps a sibling such as /opt/game2 from matching the owner /opt/game.
        if (own_text == owner_text || own_text.rfind(owner_text + "/", 0) == 0) {
            return Removal{0, "", "It is in one package with this launcher"};
        }
    }
    return removal;
}

std::string program_in(const std::string& path, upgrades::update::Game game)
{
    if (path.empty()) {
        return "";
    }
    const upgrades::update::GameRow& row = upgrades::update::game_row(game);
    std::error_code ec;
    // An error from status leaves a status that is neither a folder nor a file, so a missing path
    // falls through to empty.
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) {
        if (lower_case(fs::path(path).extension().string()) == ".app") {
            const fs::path inside = fs::path(path) / "Contents" / "MacOS" / row.program;
            std::error_code inside_ec;
            return fs::is_regular_file(inside, inside_ec) ? inside.string() : "";
        }
        const std::string found = find_program(path, game);
        // A folder without the program is searched once more, in its subfolder named after the
        // game's key.
        return found.empty() ? find_program((fs::path(path) / row.key).string(), game) : found;
    }
    if (fs::is_regular_file(status)) {
        const std::string name = lower_case(fs::path(path).filename().string());
        // Any AppImage is taken as it is, whatever its name; any other file leads to the program
        // beside it.
        if (name == lower_case(row.program) || ends_with(name, ".appimage")) {
            return path;
        }
        return find_program(fs::path(path).parent_path().string(), game);
    }
    return "";
}

} // namespace sdlfe::games
