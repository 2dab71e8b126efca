// The kit's sample game, "Sample Quest": a game built on the kit as the
// setup tests and the sample game program (tests/programs/kit_game.cpp)
// describe it to the setup window. An installed copy holds the key file
// "sample.key" beside its program "sample.exe" (the one marker name); its
// disc holds the id file "sample.id". Either file's first line is the key
// of the game it belongs to and, after a space, the version ("sample 1.2").
// The game copies its files with its own copy_files_hook
// (tests/support/kit_sample_copy.h); its other hooks are left empty: each
// test or run sets those it needs, sample_play_in_place among them. With
// needs on it also needs the files of two other games of the family
// (tests/support/kit_sample_needs.h).
// Header-only, without the test framework, so the program can share it.
#ifndef TESTS_SUPPORT_KIT_SAMPLE_GAME_H
#define TESTS_SUPPORT_KIT_SAMPLE_GAME_H

#include "orvex/finder/file_probes.h"
#include "orvex/setup/setup_records.h"
#include "tests/support/kit_sample_copy.h"
#include "tests/support/kit_sample_needs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv3test {

inline constexpr const char* kSampleKey = "sample";
inline constexpr const char* kSampleName = "Sample Quest";
// The installed copy's key file, the disc's id file and the program.
inline constexpr const char* kSampleKeyFile = "sample.key";
inline constexpr const char* kSampleIdFile = "sample.id";
inline constexpr const char* kSampleProgram = "sample.exe";
// What the program file of an installed copy holds.
inline constexpr const char* kSampleProgramText = "MZ the sample game's program\n";
// Where an installed copy may sit: its folder under Program Files, and a
// place under the home folder.
inline constexpr const char* kSampleFolderName = "Sample Quest";
inline constexpr const char* kSampleHomePlace = "sample-quest";
// At most this much of a key or id file is read.
inline constexpr std::uint64_t kSampleFileLargest = 4096;

// The text of a key or id file of game `key`, with `version` when it is not
// empty: "sample 1.2\n", "sample\n".
inline std::string sample_file_text(const std::string& version, const std::string& key = kSampleKey)
{
    return key + (version.empty() ? std::string() : " " + version) + "\n";
}

// The sample game's judgement of a key or id file: the first word of its
// first line is the game's key, the second its version. A file without a
// first word, or longer than the probe reads, is refused. An accepted file
// scores 1: the finder ranks a disc's files by their score alone, and keeps
// none that rank 0.
inline orvex::ProbeVerdict sample_verdict(const std::vector<unsigned char>& bytes)
{
    orvex::ProbeVerdict verdict;
    const std::string text(bytes.begin(), bytes.end());
    const std::string line = text.substr(0, text.find('\n'));
    const std::size_t key_end = line.find(' ');
    const std::string key = line.substr(0, key_end);
    if (bytes.size() > kSampleFileLargest || key.empty()) {
        verdict.why_not = std::string("not a file of ") + kSampleName;
        return verdict;
    }
    verdict.game = key;
    verdict.score = 1;
    if (key_end != std::string::npos) {
        const std::string rest = line.substr(key_end + 1);
        verdict.version = rest.substr(0, rest.find(' '));
    }
    return verdict;
}

// The sample game as the setup window sees it: its copy_files_hook set,
// every other hook empty.
inline orvex::sdl::Game sample_game()
{
    orvex::sdl::Game game;
    game.key = kSampleKey;
    game.name = kSampleName;
    game.short_name = "Sample";
    game.folder_key = kSampleKey;
    game.folder_name = kSampleFolderName;
    game.program_name = kSampleProgram;
    game.probes.probes.push_back({0, kSampleKeyFile, kSampleFileLargest, sample_verdict});
    game.probes.probes.push_back({1, kSampleIdFile, kSampleFileLargest, sample_verdict});
    game.probes.markers.push_back(kSampleProgram);
    game.places.folder_names.push_back(kSampleFolderName);
    game.places.home_places.push_back(kSampleHomePlace);
    game.copy_files_hook = sample_copy_files;
    return game;
}

// The sample game with needs on: Sample Music's and Sample Maps' files.
inline orvex::sdl::Game sample_game_with_needs()
{
    orvex::sdl::Game game = sample_game();
    game.needs = sample_needs();
    return game;
}

} // namespace kv3test

#endif
