// Built with ThreadSanitizer, apart from the other tests (it cannot share a
// build with AddressSanitizer): the games table's readers take the current
// table without a lock while newer tables are published.
#include "tests/upgrades/run_games_race.h"

#include <gtest/gtest.h>

namespace {

TEST(RunGamesRace, ReadersWhilePublishing)
{
    cattest::race_readers_and_publisher();
}

} // namespace
