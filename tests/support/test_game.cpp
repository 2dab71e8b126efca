/*
 * Prepares copies of the built test game for a test and reads back what they recorded.
 * make_test_game copies the binary, optionally stamps a version and writes its script beside it.
 * test_game_appimage returns a shell script that copies that program and its script out on
 * --appimage-extract. test_game_calls parses the ".script.calls" record the copy writes.
 */
#include "tests/support/test_game.h"

#include <fstream>
#include <system_error>

#include <gtest/gtest.h>

#include "tests/support/build_paths.h"
#include "tests/support/file_text.h"
#include "upgrades/catalog/builtin_catalog.h"
#include "upgrades/run_games.h"

namespace kv3test {

namespace fs = std::filesystem;

namespace {

// Undoes the record's escapes: \n and \\.
std::string unescaped(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash followed by 'n' becomes a newline and by any other character becomes that
        // character, so a doubled backslash gives one; a backslash ending the text is kept.
        if (text[i] == '\\' && i + 1 < text.size()) {
            out += text[++i] == 'n' ? '\n' : text[i];
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

void make_test_game(const fs::path& program, const std::string& script, const std::string& version)
{
    std::error_code error;
    fs::create_directories(program.parent_path(), error);
    // Only the copy's result decides the assert, which on failure returns from this function
    // before any stamp or script is written.
    fs::copy_file(kv3test::binary_dir() + "/tests/test_game", program, fs::copy_options::overwrite_existing, error);
    ASSERT_FALSE(error) << "no copy of the test game at " << program << ": " << error.message();
    if (!version.empty()) {
        std::ofstream out(program, std::ios::binary | std::ios::app);
        // The stamp follows the binary's last byte and ends with a NUL.
        out << "KV3-PROGRAM-VERSION:" << version << '\0';
    }
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, error);
    write_file(program.string() + ".script", script);
}

std::string test_game_appimage(const fs::path& program, const std::string& tag)
{
    return "#!/bin/sh\n[ \"$1\" = --appimage-extract ] || exit 9\n"
           "mkdir -p squashfs-root/usr/bin\n"
           "cp '" + program.string() + "' '" + program.string() + ".script' squashfs-root/usr/bin/\n"
           "echo " + tag + " > squashfs-root/tag.txt\n";
}

std::vector<GameCall> test_game_calls(const fs::path& program)
{
    std::vector<GameCall> calls;
    std::ifstream record(program.string() + ".script.calls");
    for (std::string line; std::getline(record, line);) {
        const std::size_t space = line.find(' ');
        const std::string word = line.substr(0, space);
        // A line with no space is a bare word whose rest is empty.
        const std::string rest = space == std::string::npos ? "" : unescaped(line.substr(space + 1));
        if (word == "ask") {
            calls.push_back(GameCall{rest, {}, {}, {}});
        } else if (calls.empty()) {
            continue;
        } else if (word == "arg") {
            calls.back().args.push_back(rest);
        } else if (word == "env") {
            calls.back().env.push_back(rest);
        } else if (word == "input") {
            calls.back().input.push_back(rest);
        }
    }
    return calls;
}

bool publish_builtin_games()
{
    return upgrades::update::publish_run_games(upgrades::update::builtin_catalog());
}

} // namespace kv3test
