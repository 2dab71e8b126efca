// Copying another family game's copy of the sample game's original source
// into the sample game's files folder: the family lies in the test's folder,
// which is listed before and after every case.
#include "orvex/setup/jobs/shared_copy.h"

#include "orvex/checks/sha256.h"
#include "tests/orvex/files/swap_fixture.h"
#include "tests/orvex/originals/needs_fixture.h"
#include "tests/support/kit_sample_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orvex::sdl::InstallResult;
using orvex::sdl::Progress;
using orvex::sdl::detail::check_copied;
using orvex::sdl::detail::own_folders;
using orvex::sdl::detail::shared_copy;
using test_support::Tree;
using test_support::tree_changes;
using test_support::tree_of;

using Changes = std::vector<std::string>;
using Files = std::vector<std::pair<std::string, std::string>>;

// Hex SHA-256 of a byte string; it gives both a source's identity (from its name) and each file's
// checksum.
std::string sha_of(const std::string& bytes)
{
    return orvex::sha256_hex(bytes.data(), bytes.size());
}

// The source whose files are `files`, named by the SHA-256 of `name`.
orvex::SourceFiles source_of(const std::string& name, const Files& files)
{
    // The first member, read later as `sha256`, is the hash of the name, so "Sample Disc" and
    // "Other Disc" get different identities; the file list starts empty.
    orvex::SourceFiles source{sha_of(name), name, {}};
    for (const auto& [path, bytes] : files) {
        // Each entry holds the path, the hash of its bytes and their size; for example, the
        // foreign "data.bin" gets size 26 from its 26-character text.
        source.files.push_back({path, sha_of(bytes), bytes.size()});
    }
    return source;
}

// The sample game's key file at version 1.2 plus its program: the set that the game's probes
// accept as an installed copy.
const Files kSampleFiles = {{kv3test::kSampleKeyFile, kv3test::sample_file_text("1.2")},
                            {kv3test::kSampleProgram, kv3test::kSampleProgramText}};
// A file that no probe recognises, so check_copied rejects a copy made only of it.
const Files kForeignFiles = {{"data.bin", "nothing of the sample game"}};

class OriginalsSharedCopy : public test_support::NeedsTest {
protected:
    // Empties the test's folder but for the home and the data home.
    void reset()
    {
        // The entries are collected before any is removed, because removing files while a
        // directory_iterator walks the folder leaves it unspecified which entries it still yields.
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(root_)) {
            entries.push_back(entry.path());
        }
        for (const fs::path& entry : entries) {
            fs::remove_all(entry);
        }
        // Both folders are recreated because cases write game copies under "home" and "data" and
        // expect those folders to exist.
        fs::create_directories(path("home"));
        fs::create_directories(path("data"));
    }

    // A copy of `source` holding `files` in the "install" folder of the game
    // folder `game` (relative), marked as `key`'s when `key` is not empty.
    // Its install folder.
    std::string game_copy(const std::string& game, const std::string& key, const orvex::SourceFiles& source,
                          const Files& files) const
    {
        // With an empty key no folder mark is written, as in the own_install case, whose copy sits
        // unmarked in the user folder.
        if (!key.empty()) {
            write(game + "/rewrought-game-folder.txt", "# mark\ngame=" + key + "\n");
        }
        for (const auto& [name, bytes] : files) {
            write(game + "/install/" + name, bytes);
        }
        // The install folder records which source it holds by that source's SHA-256, read as
        // "sha256=<hex>".
        write(game + "/install/rewrought-source.txt", "sha256=" + source.sha256 + "\n");
        return path(game + "/install");
    }

    // Empty stays empty instead of becoming the test folder itself, so "no chosen folder" and "no
    // result folder" both compare as "".
    std::string at(const std::string& relative) const { return relative.empty() ? "" : path(relative); }

    orvex::sdl::Game game = kv3test::sample_game();
    orvex::sdl::SetupOptions options;
};

TEST_F(OriginalsSharedCopy, OwnFoldersAreInUseTheTargetAndTheUserFoldersInstall)
{
    // own_folders lists in_use, then the target, then the user folder with "/install" appended;
    // with default options in_use still appears as "", but no install entry follows the empty user
    // folder.
    options.in_use = "/games/sample";
    options.user_folder = "/home/p/.local/share/sample";
    EXPECT_EQ(own_folders(options, "/t"),
              (std::vector<std::string>{"/games/sample", "/t", "/home/p/.local/share/sample/install"}));
    EXPECT_EQ(own_folders(orvex::sdl::SetupOptions{}, "/t"), (std::vector<std::string>{"", "/t"}));
}

TEST_F(OriginalsSharedCopy, CheckCopiedAsksTheGamesProbes)
{
    struct Row {
        const char* what;
        Files files;
        bool reads;
    };
    // Each row gives the files put in "copy" and whether the probes accept them; a key file
    // holding only a newline is one that a probe knows but rejects.
    const Row rows[] = {
        {"an installed copy", kSampleFiles, true},
        {"a disc's files", {{kv3test::kSampleIdFile, kv3test::sample_file_text("1.2")}}, true},
        {"files no probe knows", kForeignFiles, false},
        {"a probe's file it refuses", {{kv3test::kSampleKeyFile, "\n"}}, false},
        {"nothing", {}, false},
    };
    for (const Row& row : rows) {
        // Each row starts from an emptied folder, so one row's "copy" files never add to the next
        // row's files.
        reset();
        fs::create_directories(path("copy"));
        for (const auto& [name, bytes] : row.files) {
            write("copy/" + name, bytes);
        }
        // The message starts as "untouched" to show that check_copied leaves it alone when it
        // accepts and overwrites it when it rejects.
        std::string message = "untouched";
        EXPECT_EQ(check_copied(game.probes, path("copy"), message), row.reads) << row.what;
        EXPECT_EQ(message, row.reads ? "untouched" : "the copied files are not a copy the game reads") << row.what;
    }
}

TEST_F(OriginalsSharedCopy, WhatASharedCopyDoesAndLeaves)
{
    // Which other game's copy each row places: none, a copy of the disc, a foreign copy, the copy
    // in use, or one inside the user folder's own install.
    enum class Family { none, copy, foreign, in_use, own_install };
    struct Row {
        const char* what;
        Family family;
        bool sources;
        std::string chosen;
        Files prepared;
        bool go_on;
        bool ok;
        bool stopped;
        // {from} stands for the other game's install folder.
        std::string message;
        std::string folder;
        Changes changes;
    };
    // What a copy into the files folder adds, sorted: the two game files, the source record and a
    // rewrought-files.sha256 that shared_copy writes.
    const Changes copied = {"+files", "+files/rewrought-files.sha256", "+files/rewrought-source.txt",
                            "+files/sample.exe", "+files/sample.key"};
    const Row rows[] = {
        {"no known sources", Family::copy, false, "", {}, true, false, false, "", "", {}},
        {"no other game set up a copy", Family::none, true, "", {}, true, false, false, "", "", {}},
        {"another game's copy is copied into the files folder", Family::copy, true, "", {}, true, true, false,
         "copied from {from}", "files", copied},
        {"into a chosen folder's install, which is claimed", Family::copy, true, "chosen", {}, true, true, false,
         "copied from {from}", "chosen/install",
         {"+chosen", "+chosen/install", "+chosen/install/rewrought-files.sha256",
          "+chosen/install/rewrought-source.txt", "+chosen/install/sample.exe", "+chosen/install/sample.key",
          "+chosen/rewrought-game-folder.txt", "+chosen/rewrought-games.txt"}},
        {"a copy no probe knows is not put in place", Family::foreign, true, "", {}, true, false, false,
         "{from}: the copied files are not a copy the game reads", "", {}},
        {"a stopped copy changes nothing", Family::copy, true, "", {}, false, false, true,
         "Stopped. Nothing was changed.", "", {}},
        {"a claim refused is told in its own words", Family::copy, true, "theirs",
         {{"theirs/rewrought-game-folder.txt", "game=other\n"}}, true, false, false,
         "{root}/theirs is another game's folder: pick another", "", {}},
        {"the copy in use is never copied onto itself", Family::in_use, true, "", {}, true, false, false, "", "", {}},
        {"the user folder's own install is never taken", Family::own_install, true, "", {}, true, false, false, "", "",
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        reset();
        const orvex::SourceFiles disc = source_of("Sample Disc", kSampleFiles);
        const orvex::SourceFiles other = source_of("Other Disc", kForeignFiles);
        // Options are reset for each row because the in_use and own_install families change in_use
        // and user_folder.
        options = {};
        options.user_folder = path("user");
        options.files_folder = path("files");
        std::string from;
        switch (row.family) {
        case Family::none: break;
        // A marked copy of the disc under the test's home; `from` is its install folder, which the
        // message and copied_from name.
        case Family::copy: from = game_copy("home/Hexfall/kv1", "kv1", disc, kSampleFiles); break;
        case Family::foreign: from = game_copy("home/Hexfall/kv1", "kv1", other, kForeignFiles); break;
        case Family::in_use:
            from = game_copy("home/Hexfall/kv1", "kv1", disc, kSampleFiles);
            // The only copy found is also the one in use, so shared_copy does nothing: no result,
            // message or change.
            options.in_use = from;
            break;
        case Family::own_install:
            // The user folder moves so that the copy's install folder equals user_folder +
            // "/install", one of the own folders, which is never taken.
            options.user_folder = path("data/Hexfall/sample");
            from = game_copy("data/Hexfall/sample", "", disc, kSampleFiles);
            break;
        }
        // Prepared files are written before the "before" snapshot, so they never count as changes.
        for (const auto& [name, bytes] : row.prepared) {
            write(name, bytes);
        }
        std::vector<orvex::SourceFiles> sources;
        if (row.sources) {
            // Both sources are known, the foreign one first; when `sources` is false the list is
            // empty and the row expects nothing to happen.
            sources = {other, disc};
        }
        std::vector<Progress> reports;

        // Snapshots of the whole test folder; tree_changes lists the difference, marking added
        // paths with "+".
        const Tree before = tree_of(root_);
        const InstallResult result =
            shared_copy(game, sources, at(row.chosen), options, [&](const Progress& progress) {
                reports.push_back(progress);
                return row.go_on;
            });
        const Tree after = tree_of(root_);

        std::string message = row.message;
        // Only the first occurrence of each placeholder is replaced; "{root}/theirs is another
        // game's folder: pick another" becomes the test folder's path + "/theirs ...".
        for (const auto& [name, value] : {std::pair<std::string, std::string>{"{from}", from}, {"{root}", root_}}) {
            if (const std::size_t place = message.find(name); place != std::string::npos) {
                message.replace(place, name.size(), value);
            }
        }
        EXPECT_EQ(result.ok, row.ok);
        EXPECT_EQ(result.stopped, row.stopped);
        EXPECT_EQ(result.message, message);
        EXPECT_EQ(result.folder, at(row.folder));
        EXPECT_EQ(result.detail, "");
        EXPECT_EQ(tree_changes(before, after), row.changes);
        if (row.ok) {
            // The record must hold the disc's hash and name after some earlier line, because the
            // search starts with "\n", and must end with the folder it was copied from.
            const std::string record = read(result.folder + "/rewrought-source.txt");
            EXPECT_NE(record.find("\nsha256=" + disc.sha256 + "\nname=Sample Disc\n"), std::string::npos) << record;
            EXPECT_TRUE(record.ends_with("\ncopied_from=" + from + "\n")) << record;
            EXPECT_EQ(read(result.folder + "/sample.key"), kv3test::sample_file_text("1.2"));
        }
        // A copy that ran reports its files as it goes, under one title, to
        // the end; one that found nothing to copy reports nothing.
        const bool copies = row.sources && row.chosen != "theirs" &&
                            (row.family == Family::copy || row.family == Family::foreign);
        EXPECT_EQ(reports.empty(), !copies);
        for (const Progress& report : reports) {
            EXPECT_EQ(report.title, "Copying the game files");
            EXPECT_EQ(report.detail, "");
            // Each report names one of the files being copied.
            EXPECT_TRUE(report.line == kv3test::kSampleKeyFile || report.line == kv3test::kSampleProgram ||
                        report.line == "data.bin")
                << report.line;
        }
        // Only a copy left to finish must end at fraction 1.0; a stopped one ends on its first
        // report.
        if (copies && row.go_on) {
            EXPECT_EQ(reports.back().fraction, 1.0);
        }
    }
}

} // namespace
