// A data move killed at every step that changes the disk, in turn: the
// player's files stay as they were, the pointer names a complete copy, and
// the next move succeeds.
#include "orvex/data/data_move.h"

#include "orvex/data/data_folder.h"
#include "orvex/data/data_paths.h"
#include "tests/support/build_paths.h"
#include "tests/support/folder_fixture.h"
#include "tests/support/env_var.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string child = kv3test::binary_dir() + "/tests/data_move_child";

using Snapshot = std::map<std::string, std::string>;

// Every file below `folder` (links followed) by relative name, with its
// bytes; a pointer that a move leaves in the usual folder is not counted.
Snapshot snapshot(const fs::path& folder)
{
    const std::set<fs::path> pointers = {folder / orvex::data_pointer_name,
                                         folder / (orvex::data_pointer_name + std::string(".new"))};
    Snapshot files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && pointers.count(entry.path()) == 0) {
            files[entry.path().lexically_relative(folder).generic_string()] = kv3test::read_file(entry.path());
        }
    }
    return files;
}

enum class Kind { away_from_usual, between_folders, back_home };

class DataMoveCrash : public test_support::FolderTest {
protected:
    orvex::DataGame game;
    fs::path usual;
    fs::path from;
    fs::path to;

    void SetUp() override
    {
        FolderTest::SetUp();
        game.name = "Korvath 3";
        game.config_files = {"kv3.cfg"};
        game.log_prefix = "kv3: ";
    }

    // A fresh tree for one run; the data lies in `from`.
    void make_tree(Kind kind, const fs::path& base)
    {
        usual = base / "usual";
        fs::create_directories(usual);
        switch (kind) {
        case Kind::away_from_usual:
            from = usual;
            to = base / "picked" / "Korvath 3 Data";
            break;
        case Kind::between_folders:
            from = base / "one";
            to = base / "two";
            break;
        case Kind::back_home:
            from = base / "one";
            to = usual;
            break;
        }
        if (from != usual) {
            kv3test::write_file(from / orvex::data_marker_name, orvex::data_marker_text(game));
            kv3test::write_file(usual / orvex::data_pointer_name, from.string() + "\n");
        }
        kv3test::write_file(usual / "kv3launcher.log", "the run log");
        kv3test::write_file(from / "kv3.cfg", "music=" + from.string() + "/big.bin\r\nvolume=7\r\n");
        kv3test::write_file(from / "saves" / "one.sav", "first save");
        kv3test::write_file(from / "saves" / "deep" / "two.sav", "second save");
        kv3test::write_file(from / "empty.txt", "");
        std::string big(300 * 1024 + 17, '\0');
        for (std::size_t i = 0; i < big.size(); ++i) {
            big[i] = static_cast<char>((i * 131) % 251);
        }
        kv3test::write_file(from / "big.bin", big);
        kv3test::write_file(base / "outside.txt", "linked to");
        fs::create_symlink(base / "outside.txt", from / "link.txt");
    }

    // The data of `original` (as it was before any move) is whole in
    // `folder`, its config pointing into `folder`.
    void expect_complete(const Snapshot& original, const fs::path& folder, const std::string& what)
    {
        const Snapshot copy = snapshot(folder);
        for (const auto& [name, bytes] : original) {
            if (name.find('/') == std::string::npos && orvex::ignored_in_data_folder(name)) {
                continue;
            }
            const auto found = copy.find(name);
            ASSERT_NE(found, copy.end()) << what << ": " << name << " missing in " << folder;
            if (name == "kv3.cfg") {
                EXPECT_EQ(found->second, "music=" + folder.string() + "/big.bin\nvolume=7\n") << what;
            } else {
                EXPECT_EQ(found->second, bytes) << what << ": " << name;
            }
        }
    }

    // Runs the child that dies at the n-th step; true when it was killed.
    bool killed_at(long n, std::string* output)
    {
        const int code = test_support::run_program(
            {child, from.string(), to.string(), usual.string(), std::to_string(n)}, root_.string(), output);
        EXPECT_TRUE(code == -1 || code == 0) << "step " << n << ": " << *output;
        return code == -1;
    }

    void run_every_step(Kind kind)
    {
        const kv3test::EnvVar note("KV3_TEST_KILL_NOTE", path("notes.txt"));
        bool old_in_use = false;
        bool new_in_use = false;
        long n = 1;
        for (;; ++n) {
            ASSERT_LT(n, 200) << "the move never finished";
            const fs::path base = root_ / ("run-" + std::to_string(n));
            make_tree(kind, base);
            const Snapshot original = snapshot(from);
            const std::string what = "killed at step " + std::to_string(n);
            std::string output;
            if (!killed_at(n, &output)) {
                const orvex::DataFolderLocation where = orvex::locate_data_folder(usual.string(), game);
                EXPECT_TRUE(orvex::same_folder(where.folder, to.string()));
                expect_complete(original, to, "finished");
                break;
            }
            // The player's files are as they were.
            EXPECT_EQ(snapshot(from), original) << what;
            // The pointer names either the old data or a complete copy.
            const orvex::DataFolderLocation where = orvex::locate_data_folder(usual.string(), game);
            ASSERT_EQ(where.problem, "") << what;
            const bool moved = orvex::same_folder(where.folder, to.string());
            ASSERT_TRUE(moved || orvex::same_folder(where.folder, from.string())) << what << ": " << where.folder;
            if (moved) {
                new_in_use = true;
                expect_complete(original, to, what);
            } else {
                old_in_use = true;
            }
            // The next move works: the same one again over what the killed
            // one left, or on from the new copy.
            const fs::path next_from = moved ? to : from;
            const fs::path next_to = moved ? base / "again" : to;
            const orvex::DataMoveResult again =
                orvex::move_data_folder(next_from.string(), next_to.string(), usual.string(), game, {});
            ASSERT_TRUE(again.moved) << what << ": " << again.message;
            expect_complete(original, next_to, what + ", then moved again");
            EXPECT_EQ(snapshot(from), original) << what << ", then moved again";
            fs::remove_all(base);
        }
        EXPECT_TRUE(old_in_use);
        EXPECT_TRUE(new_in_use);
        const std::string notes = read(path("notes.txt"));
        // The kills fell in the middle of a file and between writing the
        // new pointer and putting it in place.
        EXPECT_NE(notes.find("/big.bin\n"), std::string::npos) << notes;
        if (kind != Kind::back_home) {
            EXPECT_NE(notes.find("rename " + root_.string() + "/run-"), std::string::npos) << notes;
            EXPECT_NE(notes.find("/usual/data-folder.txt.new " + root_.string()), std::string::npos) << notes;
        }
        RecordProperty("steps", static_cast<int>(n));
    }
};

TEST_F(DataMoveCrash, AwayFromTheUsualFolder)
{
    run_every_step(Kind::away_from_usual);
}

TEST_F(DataMoveCrash, FromOneMovedFolderToAnother)
{
    run_every_step(Kind::between_folders);
}

TEST_F(DataMoveCrash, BackHome)
{
    run_every_step(Kind::back_home);
}

} // namespace
