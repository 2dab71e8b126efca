// The games' whats-new files and seen.txt: written whole beside the old file
// and renamed over it, so that a failed write keeps what was there.
#include "screens/view/whats_new_files.h"

#include "orvex/files/io/file_text.h"
#include "orvex/files/io/whole_file.h"
#include "screens/games/game_table.h"
#include "upgrades/notes/seen_file.h"
#include "upgrades/run_games.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace sdlfe {

namespace {

bool in_games_table(int game)
{
    return game >= 0 && static_cast<std::size_t>(game) < max_games &&
           static_cast<std::size_t>(game) < upgrades::update::game_count();
}

void make_whats_new_folder(const std::string& folder)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
}

} // namespace

std::string WhatsNewFiles::whats_new_folder() const
{
    return (std::filesystem::path(write_dir_) / "whats-new").string();
}

void WhatsNewFiles::write_whats_new(int game, const std::vector<upgrades::update::Note>& notes)
{
    if (!in_games_table(game) || notes.empty()) {
        return;
    }
    const auto i = static_cast<std::size_t>(game);
    if (notes == games_[i].notes) {
        return;
    }
    games_[i].notes = notes;
    if (write_dir_.empty()) {
        return;
    }
    const std::string folder = whats_new_folder();
    make_whats_new_folder(folder);
    // Written whole beside the old file and renamed over it: a failed write
    // keeps the old notes.
    const std::string file = folder + "/" + upgrades::update::game_row(game).key + ".json";
    orvex::replace_file_text(file, upgrades::update::notes_json(notes));
}

std::string& WhatsNewFiles::seen_version(const std::string& key)
{
    if (!seen_loaded_) {
        seen_loaded_ = true;
        std::string text;
        bool opened = false;
        if (write_dir_.empty()) {
            // Nothing to read.
        } else if (orvex::read_whole_file(whats_new_folder() + "/seen.txt", &text, &opened)) {
            seen_versions_ = upgrades::update::read_seen_text(text);
        } else if (opened || errno != ENOENT) {
            // Read as empty, but never written over: what it holds is not known.
            seen_unreadable_ = true;
            std::printf("kv3: launcher: seen.txt cannot be read: it is left as it is\n");
        }
    }
    return seen_versions_[key];
}

void WhatsNewFiles::write_seen()
{
    if (write_dir_.empty() || seen_unreadable_) {
        return;
    }
    const std::string folder = whats_new_folder();
    make_whats_new_folder(folder);
    orvex::replace_file_text(folder + "/seen.txt", upgrades::update::seen_text(seen_versions_));
}

} // namespace sdlfe
