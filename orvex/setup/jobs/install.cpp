#include "orvex/setup/jobs/install.h"

#include "orvex/checks/manifest.h"
#include "orvex/checks/sha256.h"
#include "orvex/originals/chosen_folder.h"
#include "orvex/originals/game_folder_mark.h"
#include "orvex/originals/shared_original.h"

#include <filesystem>
#include <system_error>

namespace orvex::sdl::detail {

namespace fs = std::filesystem;

namespace {

// A path as it compares with another: its canonical form as far as the
// folders exist, or its lexical one when even that cannot be told.
fs::path comparable(const std::string& path)
{
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(path, ec);
    return ec ? fs::path(path).lexically_normal() : canonical;
}

// Puts why a record of the target is missing into the result's detail,
// after what the game's hook said there: nothing else would tell that no
// check or shared copy will find these files later.
void note_unrecorded(InstallResult& result, const std::string& reason)
{
    if (!result.detail.empty()) {
        result.detail += "; ";
    }
    result.detail += "the record of the files could not be written: " + reason;
}

// The manifest of `target`, each hashed file reported as recorded. The
// answer of `progress` is passed over: a half-written record helps nobody,
// and the files are in place already.
void record_files(const std::string& target, const ProgressCallback& progress, InstallResult& result)
{
    FilesProgress recording;
    if (progress) {
        recording = [&progress](int, int, const std::string& name) {
            progress(Progress{"Recording the files", 1.0, name, {}});
            return true;
        };
    }
    std::string error;
    if (!write_manifest(target, {}, recording, &error, nullptr)) {
        note_unrecorded(result, error);
    }
}

// The source record of `target` when `where` is one file that is one of the
// game's known sources.
void record_source(const Game& game, const std::string& where, const std::string& target, InstallResult& result)
{
    std::error_code ec;
    if (game.sources.empty() || !fs::is_regular_file(fs::status(where, ec))) {
        return;
    }
    const std::string digest = sha256_file(where);
    if (digest.empty()) {
        return;
    }
    for (const SourceFiles& source : game.sources) {
        std::string error;
        if (source.sha256 == digest && !write_source_record(target, digest, source.name, {}, error)) {
            note_unrecorded(result, error);
        }
    }
}

} // namespace

std::string install_folder(const std::string& chosen, const std::string& files_folder)
{
    return chosen.empty() ? files_folder : (fs::path(chosen) / "install").string();
}

std::string in_place_folder(const Game& game, const Found& found, const std::string& chosen,
                            const SetupOptions& options, bool downloaded)
{
    if (found.kind != 1) {
        return {};
    }
    if (found.direct && !options.files_folder.empty()) {
        std::error_code ec;
        if (fs::equivalent(options.files_folder, found.where, ec) && !ec) {
            return found.where;
        }
    }
    if (downloaded || !chosen.empty() || !game.play_in_place_hook) {
        return {};
    }
    return game.play_in_place_hook(found);
}

InstallResult install(const Game& game, const Found& found, const std::string& chosen, const SetupOptions& options,
                      const ProgressCallback& progress, bool downloaded)
{
    InstallResult result;
    const std::string in_place = in_place_folder(game, found, chosen, options, downloaded);
    if (!in_place.empty()) {
        result.ok = true;
        result.folder = in_place;
        result.message = game.name + " is set up: your copy in " + in_place +
                         " is played where it is. Nothing is copied or written into it.";
        return result;
    }
    if (!game.copy_files_hook) {
        result.message = "Nothing was copied: this game cannot install from here.";
        return result;
    }
    if (!chosen.empty()) {
        std::string refusal;
        if (!claim_game_folder(chosen, game.folder_key, refusal)) {
            result.message = "Nothing was copied: " + refusal + ".";
            return result;
        }
    }

    const std::string target = install_folder(chosen, options.files_folder);
    const std::string game_folder = game.game_folder_hook ? game.game_folder_hook(target, options)
                                                          : find_game_folder_mark(target, options.user_folder);
    result = game.copy_files_hook(found, target, game_folder, progress);
    if (!result.ok) {
        return result;
    }
    if (result.folder.empty()) {
        result.folder = target;
    }
    if (comparable(result.folder) != comparable(target)) {
        // The game put its files elsewhere: what is there is its to record.
        return result;
    }
    record_files(target, progress, result);
    record_source(game, found.where, target, result);
    return result;
}

} // namespace orvex::sdl::detail
