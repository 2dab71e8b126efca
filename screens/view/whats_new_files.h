// The games' whats-new files and seen.txt in the write folder: the notes of
// each game's last update, and the version whose notes were last offered.
#ifndef SCREENS_VIEW_WHATS_NEW_FILES_H
#define SCREENS_VIEW_WHATS_NEW_FILES_H

#include "upgrades/notes/release_notes.h"

#include <map>
#include <string>
#include <vector>

namespace sdlfe {

class GameTable;

// Both files are read and written on the main thread only.
class WhatsNewFiles {
public:
    // `write_dir` (the launcher's write folder, empty for none) and `games`
    // (whose notes it keeps) outlive it.
    WhatsNewFiles(const std::string& write_dir, GameTable& games) : write_dir_(write_dir), games_(games) {}
    WhatsNewFiles(const WhatsNewFiles&) = delete;
    WhatsNewFiles& operator=(const WhatsNewFiles&) = delete;

    // The write folder's "whats-new" folder.
    std::string whats_new_folder() const;
    // Keeps the game's notes and writes its whats-new file; an empty list or
    // the notes already kept change nothing.
    void write_whats_new(int game, const std::vector<upgrades::update::Note>& notes);
    // The version whose notes were last offered for the key (inserted empty
    // when none); reads seen.txt at the first call of a run.
    std::string& seen_version(const std::string& key);
    // Writes seen_versions to seen.txt.
    void write_seen();

    // The whats-new files were read into the games' notes (once a run).
    bool whats_new_loaded() const { return whats_new_loaded_; }
    void set_whats_new_loaded() { whats_new_loaded_ = true; }

private:
    const std::string& write_dir_;
    GameTable& games_;
    bool whats_new_loaded_ = false;
    // seen.txt: per game key, the version whose notes were last offered;
    // read once a run, at the first seen_version.
    std::map<std::string, std::string> seen_versions_;
    bool seen_loaded_ = false;
    // seen.txt could not be read (other than missing): it is not rewritten.
    bool seen_unreadable_ = false;
};

} // namespace sdlfe

#endif
