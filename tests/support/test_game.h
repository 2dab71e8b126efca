#ifndef TESTS_SUPPORT_TEST_GAME_H
#define TESTS_SUPPORT_TEST_GAME_H

#include <filesystem>
#include <string>
#include <vector>

namespace kv3test {

// One call the test game received, from its record (tests/programs/test_game.cpp).
struct GameCall {
    std::string ask;                 // "status", "setup look", "update", "run"
    std::vector<std::string> args;   // its command line, its own path first
    std::vector<std::string> env;    // NAME=VALUE
    std::vector<std::string> input;  // lines that came on its standard input
};

// Puts a copy of the test game at `program` (folders made, executable) with
// `script` beside it as "<program>.script". A non-empty version is appended
// as the program's version stamp. The test fails when the copy cannot be
// made.
void make_test_game(const std::filesystem::path& program, const std::string& script,
                    const std::string& version = "");

// A stand-in for a game's AppImage: a script whose "--appimage-extract"
// makes squashfs-root/usr/bin/ hold a copy of the test game made with
// make_test_game at `program` (its script beside it), and writes `tag` and a
// line end into squashfs-root/tag.txt.
std::string test_game_appimage(const std::filesystem::path& program, const std::string& tag);

// The calls the copy at `program` recorded, oldest first.
std::vector<GameCall> test_game_calls(const std::filesystem::path& program);

// Makes the run's games table the built-in catalog's, as a fresh process has
// it: an earlier test of the same process may have published another, whose
// games name other programs. True when it is the current table.
bool publish_builtin_games();

} // namespace kv3test

#endif
