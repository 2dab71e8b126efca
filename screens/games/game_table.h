// The games of the run, one record per game in the order of the run's games
// table.
#ifndef SCREENS_GAMES_GAME_TABLE_H
#define SCREENS_GAMES_GAME_TABLE_H

#include "screens/games/game_record.h"
#include "screens/max_games.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sdlfe {

// The index names a game of this run's games table.
bool game_of_run(int game);

class GameTable {
public:
    // The record of the game at this place of the run's games table; the
    // place must be below max_games.
    GameRecord& operator[](std::size_t game) { return records_[game]; }
    const GameRecord& operator[](std::size_t game) const { return records_[game]; }
    static constexpr std::size_t size() { return max_games; }

    GameRecord* begin() { return records_.data(); }
    GameRecord* end() { return records_.data() + records_.size(); }
    const GameRecord* begin() const { return records_.data(); }
    const GameRecord* end() const { return records_.data() + records_.size(); }

    // Every game's family folder, in run order.
    std::vector<std::string> family_folders() const;
    // The version its install kind says: the install record's tag, the
    // linked copy's version, else empty (also for no game of the run).
    std::string installed_version(int game) const;
    // The card offers the game's update: a newer release for a program the
    // launcher may replace.
    bool offers_update(int game) const;

    // The version to show for a program: 0 the main game, 1 the expansion,
    // 2 Korvath 1; empty when there is none.
    std::string program_version(int which) const;
    // A program file's version stamp, read again only when the file's
    // path, size or change time differ from the last read: a stamp is
    // searched through the whole file, and programs are large.
    std::string program_stamp_of(const std::string& program) const;
    // How many stamps are kept, for the tests of that keeping.
    std::size_t testing_kept_stamp_count() const { return kept_stamps_.size(); }

private:
    struct KeptStamp {
        std::uint64_t size = 0;
        std::int64_t changed_s = 0;
        std::int64_t changed_ns = 0;
        std::string stamp;
    };

    std::array<GameRecord, max_games> records_{};
    mutable std::map<std::string, KeptStamp> kept_stamps_;
};

} // namespace sdlfe

#endif
