// Runs the kit's sample game program (tests/programs/kit_game.cpp) as a
// child, the way a test of the kit's game side needs it.
#ifndef TESTS_SUPPORT_KIT_GAME_RUN_H
#define TESTS_SUPPORT_KIT_GAME_RUN_H

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kv3test {

struct KitGameOutcome {
    int exit_code = -1;  // -1 when it did not exit normally (or was killed at the limit)
    int pid = 0;         // the process it ran as
    std::string out;
    std::string err;
};

// The built sample game.
std::string kit_game_program();

// Runs the sample game with `args` in a clean environment: offscreen video,
// dummy audio, a test run of the kit (HEXFALL_KIT_TEST=1), HOME and TMPDIR
// inside `folder`, plus `env` (which may replace any of them). Its output
// is kept in FOLDER/kit-game-out.txt and kit-game-err.txt. It is killed
// when it has not ended after `limit_seconds`, with the process group it
// leads when a `prefix` began with setsid. With a `prefix` (a program and
// its words, such as xvfb-run's), that program runs with the sample game's
// command line after its own. `program` runs in place of the built sample
// game (a copy of it) when given.
KitGameOutcome run_kit_game(const std::filesystem::path& folder, const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& env = {}, int limit_seconds = 60,
                            const std::vector<std::string>& prefix = {}, const std::string& program = {});

// As run_kit_game, with `watch` called about every 10 ms while the child
// runs, with its process id and what it has printed so far (a test that
// signals it in the middle of its work).
KitGameOutcome run_kit_game_watched(const std::filesystem::path& folder, const std::vector<std::string>& args,
                                    const std::map<std::string, std::string>& env, int limit_seconds,
                                    const std::function<void(int pid, const std::string& out)>& watch);

} // namespace kv3test

#endif
