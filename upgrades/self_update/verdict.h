// The judgement of the launcher's own releases: is a newer launcher out for
// this computer, is this one the newest, or could that not be told, and why.
// No state; any thread.
#ifndef UPGRADES_SELF_UPDATE_VERDICT_H
#define UPGRADES_SELF_UPDATE_VERDICT_H

#include "net/homes/release_records.h"
#include "upgrades/platform.h"
#include "upgrades/notes/release_notes.h"

#include <string>
#include <vector>

namespace upgrades::update {

struct Verdict {
    int state = 2;         // 0 a newer launcher is out, 1 this is the newest, 2 could not check
    Release release;       // the copy of the newest launcher release to install; empty in state 2
    std::string message;   // the sentence for the player
    std::vector<Note> notes;  // the launcher releases' notes, newest first; empty in state 2
};

// Judges the answers of the launcher's release lists for a launcher of
// version `current` on `platform`.
Verdict judge(const std::string& current, const std::vector<Answer>& answers, Platform platform);

// judge for this computer.
Verdict judge_here(const std::string& current, const std::vector<Answer>& answers);

// judge over one release-list text fetched elsewhere, with the error of its
// fetch (both home flags false), for Linux.
Verdict judge_text(const std::string& current, const std::string& text, const std::string& error);

} // namespace upgrades::update

#endif
