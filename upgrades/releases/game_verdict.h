// The judgement of one game's releases for this computer: can it be
// installed or updated, is the installed version the newest, or could that
// not be told, and why. The games are those of this run's table. No state;
// any thread.
#ifndef UPGRADES_RELEASES_GAME_VERDICT_H
#define UPGRADES_RELEASES_GAME_VERDICT_H

#include "net/homes/release_records.h"
#include "upgrades/platform.h"
#include "upgrades/releases/release_list.h"
#include "upgrades/notes/release_notes.h"
#include "upgrades/run_games.h"

#include <string>
#include <vector>

namespace upgrades::update {

struct GameVerdict {
    // 0 a fresh record, never a result; 1 could not check; 2 no release for
    // this computer; 3 installable, or a newer release is out; 4 the newest
    // is installed.
    int state = 0;
    Release release;  // the copy of the newest release to install; empty in states 1 and 2
    Platform platform = this_platform();
    std::string message;      // the sentence for the player
    std::vector<Note> notes;  // the game's releases' notes, newest first; empty in state 1
};

// The game's tag prefix followed by exactly three dot-separated numbers:
// with the prefix "pack-v", "pack-v1.2.3" is one and "pack-v1.2",
// "pack-v1.2.3-rc" and "pack-1.2.3" are not.
bool is_game_tag(Game game, const std::string& tag);

// Judges the answers of a game's release lists for `platform`, with the
// installed version (a tag, or empty when the game is not installed).
GameVerdict judge_game(Game game, const std::string& installed, const std::vector<Answer>& answers,
                       Platform platform);

// The newest release of the game, neither a draft nor a pre-release, with a
// package for the platform; of equal versions the first listed. Null when
// there is none.
const Release* newest_game_release(Game game, const Releases& all, Platform platform);

// The package in the verdict's release for its platform, of the first of the
// six fixed games whose tag form the release's tag has and whose package it
// holds; null when none.
const Asset* release_game_asset(const GameVerdict& verdict);

} // namespace upgrades::update

#endif
