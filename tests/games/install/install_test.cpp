/*
 * Tests sdlfe::games installing a game. install_release takes a signed release: it downloads the
 * asset, checks it, runs its extractor in a staging folder and moves the result into place with an
 * install record and a file list. install_file does the same from a zip or AppImage the player
 * picked. Checks cover stage reports and the byte meter, the failure messages, the staging and
 * download folders left afterwards, the player's files kept through updates, stuck swaps, and
 * recovery after the process is killed at each step. The last tests also cover a copy across two
 * file systems. The Install fixture builds on SignedReleaseTest; InstallFile and InstallAcross
 * work in a temporary folder.
 */
#include "games/install/install.h"

#include "games/work_folders.h"
#include "net/transfers/download.h"
#include "orvex/checks/sha256.h"
#include "tests/net/signed_release.h"
#include "tests/orvex/files/swap_fixture.h"
#include "tests/support/kill_at_step.h"
#include "tests/support/other_file_system.h"
#include "tests/support/run_program.h"
#include "tests/support/game_rows.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kv3test::read_file;
using kv3test::write_file;
using sdlfe::games::Done;
using test_support::describe;
using test_support::tree_of;
using upgrades::update::Release;

using namespace kv3test::game_rows;

// The hex SHA-256 of the package, compared with the sha256= line of the install record.
std::string digest_of(const std::string& data)
{
    return orvex::sha256_hex(data.data(), data.size());
}

// A script standing in for a game's AppImage: its extractor writes the
// game's program (with a version stamp) and a data file.
std::string appimage_of(const std::string& program, const std::string& stamp)
{
    // The script exits 9 unless run with --appimage-extract, then builds squashfs-root with a data
    // file.
    std::string body = "#!/bin/sh\n[ \"$1\" = --appimage-extract ] || exit 9\n"
                       "mkdir -p squashfs-root/usr/bin squashfs-root/data\n"
                       "echo data > squashfs-root/data/base.pak\n";
    // An empty program name leaves the program out, giving a package that holds no program.
    if (!program.empty()) {
        // The program holds the stamp text and then a NUL byte, the same form that stamped()
        // builds for picked files.
        body += "printf 'game KV3-PROGRAM-VERSION:" + stamp + "\\000' > squashfs-root/usr/bin/" + program + "\n";
    }
    return body;
}

class Install : public kv3test::SignedReleaseTest {
protected:
    void SetUp() override
    {
        kv3test::SignedReleaseTest::SetUp();
        // One retry wait step keeps retried transfers short in tests; TearDown sets it back to 50.
        sdlfe::retry_wait_steps = 1;
        games_ = folder() / "games";
    }

    void TearDown() override
    {
        sdlfe::retry_wait_steps = 50;
        kv3test::SignedReleaseTest::TearDown();
    }

    // A release of the main game whose Linux package is `package`, with a
    // signed SHA256SUMS beside it.
    Release release(const std::string& tag, const std::string& package)
    {
        // The tag without its leading v: "v1.2.0" becomes "1.2.0", which names the asset
        // Korvath3-v1.2.0-x86_64.AppImage.
        const std::string version = tag.substr(1);
        return signed_release(tag, "Korvath3-v" + version + "-x86_64.AppImage", package, package, "rel-" + version);
    }

    Done install(const std::string& folder, const Release& rel, bool own,
                 const sdlfe::games::StageProgress& progress = {}, const sdlfe::games::Meter* meter = nullptr)
    {
        // The installer's stdout is captured into log_, so a failing assertion can print it.
        testing::internal::CaptureStdout();
        Done done = sdlfe::games::install_release(folder, kv3, rel, progress, meter, own);
        log_ = testing::internal::GetCapturedStdout();
        return done;
    }

    fs::path downloads() const
    {
        // The per-user download folder under tmp(), named with the effective user id; each test
        // checks that it is gone afterwards.
        return tmp() / ("kv3launcher-" + std::to_string(geteuid())) / sdlfe::games::games_download_name;
    }

    fs::path games_;
    std::string log_;
};

TEST_F(Install, ReleaseIntoTheGamesFolder)
{
    const std::string package = appimage_of("kv3", "v1.2.0");
    const Release rel = release("v1.2.0", package);
    std::vector<std::string> stages;
    std::uint64_t bytes = 0;
    int unsized = 0;
    sdlfe::games::Meter meter;
    // sized records the byte count reported, and unsized counts the reports that come without a
    // size.
    meter.sized = [&](std::uint64_t got) { bytes = got; };
    meter.unsized = [&]() { ++unsized; };
    const Done done = install(games_.string(), rel, false,
                              [&](double fraction, const std::string& text) {
                                  if (stages.empty() || stages.back() != text) {
                                      stages.push_back(text);
                                  }
                                  EXPECT_LE(fraction, 0.95);
                                  return true;
                              },
                              &meter);
    ASSERT_TRUE(done.ok) << done.message << "\n" << log_;
    EXPECT_EQ(done.message, "Korvath 3 1.2.0 is installed.");
    EXPECT_TRUE(done.from_first_home);
    EXPECT_FALSE(done.canceled);
    const fs::path copy = games_ / "kv3";
    EXPECT_EQ(done.program, (copy / "squashfs-root/usr/bin/kv3").string());
    EXPECT_NE(fs::status(done.program).permissions() & fs::perms::others_exec, fs::perms::none);
    // The record's first line, a comment, is skipped, and the rest must match exactly, the package
    // digest included.
    EXPECT_EQ(read_file(copy / "rewrought-game.txt").substr(read_file(copy / "rewrought-game.txt").find('\n') + 1),
              "game=kv3\ntag=v1.2.0\nfile=Korvath3-v1.2.0-x86_64.AppImage\nsha256=" + digest_of(package) +
                  "\nfrom=github\n");
    const std::string list = read_file(copy / "rewrought-files.sha256");
    // The file list names the program by its relative path, but not the staging marker or the
    // install record.
    EXPECT_NE(list.find("  squashfs-root/usr/bin/kv3\n"), std::string::npos) << list;
    EXPECT_EQ(list.find(".rewrought-staging"), std::string::npos) << list;
    EXPECT_EQ(list.find("rewrought-game.txt"), std::string::npos) << list;
    EXPECT_FALSE(fs::exists(copy / sdlfe::games::staging_marker));
    EXPECT_FALSE(fs::exists(copy / "package.AppImage"));
    EXPECT_FALSE(fs::exists(games_ / ".incoming"));
    EXPECT_FALSE(fs::exists(downloads()));
    EXPECT_EQ(stages, (std::vector<std::string>{"Downloading Korvath 3 1.2.0", "Checking the download",
                                                "Installing Korvath 3 1.2.0"}));
    EXPECT_EQ(bytes, package.size());
    EXPECT_GE(unsized, 1);
}

TEST_F(Install, ReleaseFailures)
{
    const Release rel = release("v1.2.0", appimage_of("kv3", "v1.2.0"));
    // Canceled during the download: no staging folder is made.
    Done done = install(games_.string(), rel, false, [](double, const std::string&) { return false; });
    EXPECT_TRUE(done.canceled);
    EXPECT_EQ(done.message, "The download was canceled. Nothing was installed.");
    EXPECT_FALSE(fs::exists(games_ / ".incoming"));
    EXPECT_FALSE(fs::exists(downloads()));

    // A package without the program.
    const Release empty = release("v1.3.0", appimage_of("", ""));
    done = install(games_.string(), empty, false);
    EXPECT_EQ(done.message,
              "Korvath3-v1.3.0-x86_64.AppImage does not hold Korvath 3's program, so nothing was installed.");
    EXPECT_FALSE(fs::exists(games_ / ".incoming"));
    EXPECT_FALSE(fs::exists(games_ / "kv3"));
    EXPECT_FALSE(fs::exists(downloads()));

    // A release without this computer's file.
    Release other = rel;
    // Removing the first asset takes away the file this computer needs, so no asset matches.
    other.assets.erase(other.assets.begin());
    done = install(games_.string(), other, false);
    EXPECT_EQ(done.message, "This release of Korvath 3 has no file for this computer.");

    // A tag from the release list that would make the file name a path.
    Release sly = rel;
    // A tag with path parts gives an asset name that cannot match, and nothing is written outside
    // the download folder.
    sly.tag = "v1.2.0/../../x";
    sly.assets.front().name = "Korvath3-v1.2.0/../../x-x86_64.AppImage";
    done = install(games_.string(), sly, false);
    EXPECT_EQ(done.message, "This release of Korvath 3 has no file for this computer.");
    EXPECT_FALSE(fs::exists(tmp() / "x-x86_64.AppImage"));

    // A leftover staging folder: cleared with its marker, else in the way.
    write_file(games_ / ".incoming" / sdlfe::games::staging_marker, "being installed by the launcher\n");
    write_file(games_ / ".incoming" / "half.pak", "half");
    done = install(games_.string(), rel, false);
    EXPECT_TRUE(done.ok) << done.message;
    write_file(games_ / ".incoming" / "foreign.txt", "someone's");
    done = install(games_.string(), rel, false);
    EXPECT_EQ(done.message, "Nothing was installed: " + (games_ / ".incoming").string() +
                                " is in the way and is not the launcher's: move it and try again.");
    EXPECT_EQ(read_file(games_ / ".incoming" / "foreign.txt"), "someone's");
    EXPECT_FALSE(fs::exists(downloads()));
}

TEST_F(Install, CancelReachesTheUnpacking)
{
    // The extractor sleeps for an hour, so only a cancel can end the unpacking.
    const Release rel = release("v1.2.0", "#!/bin/sh\n[ \"$1\" = --appimage-extract ] || exit 9\nexec sleep 3600\n");
    const auto start = std::chrono::steady_clock::now();
    // The answer to the stage report before the unpacking is not heard.
    const Done done = install(games_.string(), rel, false, [](double, const std::string& text) {
        // Returns false only for stage texts that start with "Installing", so the cancel first
        // reaches the installer during the unpacking.
        return text.rfind("Installing", 0) != 0;
    });
    // The extractor would run an hour and is given ten minutes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120)) << "only a hang takes this long";
    EXPECT_TRUE(done.canceled);
    EXPECT_EQ(done.message, "Nothing was installed: canceled.");
    EXPECT_FALSE(fs::exists(games_ / ".incoming"));
    EXPECT_FALSE(fs::exists(downloads()));
}

TEST_F(Install, UpdateInTheGamesOwnFolderKeepsThePlayersEntries)
{
    const fs::path own = folder() / "Korvath 3";
    // own = true installs into the game's own folder rather than a games subfolder.
    Done done = install(own.string(), release("v1.2.0", appimage_of("kv3", "v1.2.0")), true);
    ASSERT_TRUE(done.ok) << done.message << "\n" << log_;
    EXPECT_EQ(done.program, (own / "squashfs-root/usr/bin/kv3").string());
    // The player's entries: a folder, a music track, a loose file and a save inside a shipped
    // folder. The update must keep all four.
    write_file(own / "install/disc.bin", "the player's install");
    write_file(own / "music/track.ogg", "music");
    write_file(own / "notes.txt", "the player's notes");
    write_file(own / "squashfs-root/data/mine.sav", "a save in a shipped folder");

    done = install(own.string(), release("v1.3.0", appimage_of("kv3", "v1.3.0")), true);
    ASSERT_TRUE(done.ok) << done.message << "\n" << log_;
    EXPECT_EQ(done.message, "Korvath 3 1.3.0 is installed.");
    EXPECT_NE(read_file(own / "rewrought-game.txt").find("tag=v1.3.0\n"), std::string::npos);
    EXPECT_NE(read_file(own / "squashfs-root/usr/bin/kv3").find("v1.3.0"), std::string::npos);
    EXPECT_EQ(read_file(own / "install/disc.bin"), "the player's install");
    EXPECT_EQ(read_file(own / "music/track.ogg"), "music");
    EXPECT_EQ(read_file(own / "notes.txt"), "the player's notes");
    EXPECT_EQ(read_file(own / "squashfs-root/data/mine.sav"), "a save in a shipped folder");
    // The swap's work folders must all be gone once the update is done.
    for (const char* work : {".rewrought-part", ".rewrought-old", ".rewrought-gone"}) {
        EXPECT_FALSE(fs::exists(own / work)) << work;
    }
}

// A swap whose put-back could not take everything back leaves both halves;
// the staged one must not be cleared while the other is there.
TEST_F(Install, AStuckSwapIsNeverClearedAway)
{
    const fs::path own = folder() / "Korvath 3";
    ASSERT_TRUE(install(own.string(), release("v1.2.0", appimage_of("kv3", "v1.2.0")), true).ok) << log_;
    // .rewrought-old holds a staging marker but no journal, beside a staged .rewrought-part. The
    // install refuses and names .rewrought-old, and both halves stay as they were.
    write_file(own / ".rewrought-old" / sdlfe::games::staging_marker, "no journal");
    write_file(own / ".rewrought-old" / "squashfs-root/data/base.pak", "the old copy's half");
    write_file(own / ".rewrought-part" / sdlfe::games::staging_marker, "being installed by the launcher\n");
    write_file(own / ".rewrought-part" / "half.pak", "the new copy's half");
    const Done done = install(own.string(), release("v1.3.0", appimage_of("kv3", "v1.3.0")), true);
    EXPECT_EQ(done.message, "Nothing was installed: " + (own / ".rewrought-old").string() + " is in the way.");
    EXPECT_EQ(read_file(own / ".rewrought-part" / "half.pak"), "the new copy's half");
    EXPECT_EQ(read_file(own / ".rewrought-old" / "squashfs-root/data/base.pak"), "the old copy's half");
}

// Picked packages.
class InstallFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = temp_.path();
        games_ = root_ / "games";
    }

    // A zip holding `files` (name, content) under one top folder, made by
    // bsdtar.
    fs::path zip_of(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files)
    {
        // The source tree is rebuilt on each call, and every file goes under the single top folder
        // pkg.
        const fs::path source = root_ / ("src-" + name);
        fs::remove_all(source);
        for (const auto& [file, content] : files) {
            write_file(source / "pkg" / file, content);
        }
        const fs::path out = root_ / name;
        fs::remove(out);
        // bsdtar -a picks the archive format from the .zip suffix of the output name.
        EXPECT_EQ(kv3test::run_program({"bsdtar", "-a", "-cf", out.string(), "-C", source.string(), "pkg"}), 0);
        return out;
    }

    static std::string stamped(const std::string& stamp)
    {
        // The stamp text, then the NUL byte that ends it, then more bytes after.
        return std::string("prog KV3-PROGRAM-VERSION:") + stamp + '\0' + "end";
    }

    Done install(const fs::path& file, const std::string& own = {})
    {
        testing::internal::CaptureStdout();
        // The chooser returns own for every game; an empty own leaves the default games folder.
        // "ab12" is written as the record's sha256.
        Done done = sdlfe::games::install_file(
            games_.string(), [&](upgrades::update::Game) { return own; }, file.string(), "ab12", {});
        log_ = testing::internal::GetCapturedStdout();
        return done;
    }

    kv3test::TempFolder temp_;
    fs::path root_;
    fs::path games_;
    std::string log_;
};

TEST_F(InstallFile, WhichGameThePackageHolds)
{
    // A zip holding two games' programs is refused as the full package, and no staging folder is
    // left.
    Done done = install(zip_of("full.zip", {{"kv3", "a"}, {"kv3qm", "b"}}));
    EXPECT_FALSE(done.ok);
    EXPECT_EQ(done.message, "full.zip holds more than one game (the full package): pick one game's own download.");
    EXPECT_FALSE(fs::exists(games_ / ".incoming"));
    done = install(zip_of("none.zip", {{"readme.txt", "a"}}));
    EXPECT_EQ(done.message, "none.zip holds none of the games (kv3, kv3qm or kv1), so nothing was installed.");
    EXPECT_FALSE(fs::exists(games_ / ".incoming"));
    done = install(root_ / "gone.zip");
    EXPECT_EQ(done.message, "gone.zip is not there.");

    // An unstamped program installs with tag=unknown, and portable.txt from the package is not
    // copied.
    done = install(zip_of("kv3-linux.zip", {{"kv3", "no stamp"}, {"portable.txt", "stray"}}));
    ASSERT_TRUE(done.ok) << done.message << log_;
    EXPECT_EQ(done.game, kv3);
    EXPECT_EQ(done.message, "Korvath 3 is installed from kv3-linux.zip.");
    EXPECT_EQ(done.program, (games_ / "kv3/kv3").string());
    EXPECT_NE(read_file(games_ / "kv3/rewrought-game.txt").find("game=kv3\ntag=unknown\nfile=kv3-linux.zip\n"
                                                                 "sha256=ab12\nfrom=file\n"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(games_ / "kv3/portable.txt"));
    EXPECT_FALSE(fs::exists(games_ / ".incoming"));

    // The qm program's stamp gives both the game (row 1) and the tag v1.4.0.
    done = install(zip_of("qm.zip", {{"kv3qm", stamped("v1.4.0")}}));
    ASSERT_TRUE(done.ok) << done.message << log_;
    EXPECT_EQ(done.game, 1);
    EXPECT_EQ(done.message, "Quillmoor 1.4.0 is installed from qm.zip.");
    EXPECT_NE(read_file(games_ / "qm/rewrought-game.txt").find("tag=v1.4.0\n"), std::string::npos);
}

TEST_F(InstallFile, AChosenFolderThatDoesNotFit)
{
    const fs::path own = root_ / "mine";
    write_file(own / "letter.txt", "someone else's file");
    // A chosen folder holding someone's file is refused before anything is made.
    Done done = install(zip_of("kv3.zip", {{"kv3", stamped("v1.0.0")}}), own.string());
    EXPECT_FALSE(done.ok);
    EXPECT_EQ(done.message.rfind("Nothing was installed: ", 0), 0u) << done.message;
    EXPECT_FALSE(fs::exists(games_ / ".incoming"));
    EXPECT_FALSE(fs::exists(games_ / "kv3"));

    ASSERT_TRUE(install(zip_of("kv3.zip", {{"kv3", stamped("v1.0.0")}})).ok);
    write_file(games_ / "kv3/saves/slot1.sav", "the player's save");
    // With the game already in the games folder, an update to an unfitting chosen folder goes to
    // the existing copy, as the log line says. The save and the letter are both untouched.
    done = install(zip_of("kv3-2.zip", {{"kv3", stamped("v2.0.0")}}), own.string());
    ASSERT_TRUE(done.ok) << done.message;
    EXPECT_EQ(done.message, "Korvath 3 2.0.0 is installed from kv3-2.zip.");
    EXPECT_NE(log_.find("kv3: launcher: games: kv3: "), std::string::npos);
    EXPECT_NE(log_.find(", so the update stays in " + games_.string() + "\n"), std::string::npos) << log_;
    EXPECT_EQ(read_file(games_ / "kv3/saves/slot1.sav"), "the player's save");
    EXPECT_EQ(read_file(own / "letter.txt"), "someone else's file");
}

TEST_F(InstallFile, IntoTheGamesOwnFolder)
{
    const fs::path own = root_ / "Korvath 3";
    // A chosen folder that does not exist yet is used directly, and the program keeps its owner
    // exec bit.
    Done done = install(zip_of("kv3.zip", {{"kv3", stamped("v1.0.0")}, {"data/a.pak", "a"}}), own.string());
    ASSERT_TRUE(done.ok) << done.message << log_;
    EXPECT_EQ(done.program, (own / "kv3").string());
    EXPECT_NE(fs::status(own / "kv3").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(read_file(own / "data/a.pak"), "a");
    EXPECT_FALSE(fs::exists(games_ / ".incoming"));
    EXPECT_FALSE(fs::exists(own / ".rewrought-part"));
}

// A player's backup installed from a picked file: what it brings for the
// folders the game's folder keeps (saves in "user-data", say) is the
// player's, never named in the copy's file list, and stays through updates.
TEST_F(InstallFile, APlayersBackupIsNeverListedAsTheProgramsFiles)
{
    // user-data and music come from the backup but are left out of rewrought-files.sha256; the
    // next update keeps them and slot2 as well.
    Done done = install(zip_of("backup.zip", {{"kv3", stamped("v1.0.0")},
                                              {"data/a.pak", "1"},
                                              {"user-data/slot1.sav", "from the backup"},
                                              {"music/track.ogg", "converted"}}));
    ASSERT_TRUE(done.ok) << done.message << log_;
    const std::string list = read_file(games_ / "kv3/rewrought-files.sha256");
    EXPECT_NE(list.find("  data/a.pak\n"), std::string::npos) << list;
    EXPECT_EQ(list.find("user-data"), std::string::npos) << list;
    EXPECT_EQ(list.find("music"), std::string::npos) << list;
    write_file(games_ / "kv3/user-data/slot2.sav", "saved since");

    done = install(zip_of("v2.zip", {{"kv3", stamped("v2.0.0")}, {"data/a.pak", "2"}}));
    ASSERT_TRUE(done.ok) << done.message << log_;
    EXPECT_EQ(read_file(games_ / "kv3/data/a.pak"), "2");
    EXPECT_EQ(read_file(games_ / "kv3/user-data/slot1.sav"), "from the backup");
    EXPECT_EQ(read_file(games_ / "kv3/user-data/slot2.sav"), "saved since");
    EXPECT_EQ(read_file(games_ / "kv3/music/track.ogg"), "converted");
}

// A launcher killed at any step of an update from a picked file: the next
// install clears what the stop left and puts the new copy in place whole.
TEST_F(InstallFile, KilledInstallIsClearedByTheNext)
{
    const fs::path first = zip_of("v1.zip", {{"kv3", stamped("v1.0.0")}, {"data/a.pak", "1"}, {"data/b.pak", "1"}});
    const fs::path second = zip_of("v2.zip", {{"kv3", stamped("v2.0.0")}, {"data/a.pak", "2"}, {"data/b.pak", "2"}});
    const auto run = [&](const fs::path& file) {
        return sdlfe::games::install_file(games_.string(), {}, file.string(), "", {});
    };
    // kill_after_each_step runs the setup and the update once for each step at which it kills the
    // update, then runs the check; it returns how many runs there were.
    const int runs = kv3test::kill_after_each_step(
        [&] {
            fs::remove_all(games_);
            ASSERT_TRUE(run(first).ok);
            write_file(games_ / "kv3/saves/slot1.sav", "the player's save");
        },
        [&] { return run(second).ok; },
        [&](int steps, kv3test::StepEnd end) {
            SCOPED_TRACE("killed after " + std::to_string(steps) + " steps");
            EXPECT_NE(end, kv3test::StepEnd::failed);
            testing::internal::CaptureStdout();
            const Done again = run(second);
            testing::internal::GetCapturedStdout();
            ASSERT_TRUE(again.ok) << again.message << "\n" << describe(tree_of(games_));
            EXPECT_EQ(read_file(games_ / "kv3/data/a.pak"), "2");
            EXPECT_EQ(read_file(games_ / "kv3/saves/slot1.sav"), "the player's save");
            EXPECT_FALSE(fs::exists(games_ / ".incoming"));
            EXPECT_FALSE(fs::exists(games_ / ".kv3.old"));
        });
    // More than five runs means the kill landed at several different points.
    EXPECT_GT(runs, 5);
}

// A picked AppImage whose games folder lies on another file system than
// the game's own folder: the staged copy is copied there, not renamed.
class InstallAcross : public InstallFile {
protected:
    void SetUp() override
    {
        InstallFile::SetUp();
        // OtherFileSystem is given root_; an empty path means no second file system could be had,
        // so the test is skipped.
        other_.emplace(root_);
        if (other_->path().empty()) {
            GTEST_SKIP() << "no second file system: /dev/shm is the test's, and only root mounts one";
        }
        shm_ = other_->path();
        // The games folder is on the other file system and own_ stays on root_, so moving the
        // staged copy into own_ needs a copy, not a rename.
        games_ = shm_ / "games";
        own_ = root_ / "Korvath 3";
    }
    void TearDown() override { other_.reset(); }

    // An AppImage whose extractor makes links and files of several modes.
    fs::path appimage(const std::string& stamp) const
    {
        const fs::path file = root_ / ("kv3-" + stamp + ".AppImage");
        // The extractor makes two relative symlinks, a helper with mode 0750 and a data file with
        // mode 0444, so the copy can be checked for links and modes.
        write_file(file, "#!/bin/sh\n[ \"$1\" = --appimage-extract ] || exit 9\n"
                         "mkdir -p squashfs-root/usr/bin squashfs-root/usr/lib squashfs-root/data\n"
                         "printf 'game KV3-PROGRAM-VERSION:" + stamp + "\\000' > squashfs-root/usr/bin/kv3\n"
                         "echo lib > squashfs-root/usr/lib/libx.so.1\n"
                         "ln -s libx.so.1 squashfs-root/usr/lib/libx.so\n"
                         "ln -s usr/bin/kv3 squashfs-root/AppRun\n"
                         "echo helper > squashfs-root/usr/bin/helper && chmod 0750 squashfs-root/usr/bin/helper\n"
                         "echo data > squashfs-root/data/base.pak && chmod 0444 squashfs-root/data/base.pak\n");
        // owner_all lets the script run as the extractor.
        fs::permissions(file, fs::perms::owner_all);
        return file;
    }

    std::optional<kv3test::OtherFileSystem> other_;
    fs::path shm_;
    fs::path own_;
};

TEST_F(InstallAcross, LinksStayLinksAndModesStayAsTheyAre)
{
    const Done done = install(appimage("v1.0.0"), own_.string());
    ASSERT_TRUE(done.ok) << done.message << log_;
    const fs::path top = own_ / "squashfs-root";
    EXPECT_TRUE(fs::is_symlink(top / "usr/lib/libx.so"));
    EXPECT_EQ(fs::read_symlink(top / "usr/lib/libx.so"), "libx.so.1");
    EXPECT_TRUE(fs::is_symlink(top / "AppRun"));
    EXPECT_EQ(fs::status(top / "usr/bin/helper").permissions() & fs::perms::all, static_cast<fs::perms>(0750));
    EXPECT_EQ(fs::status(top / "data/base.pak").permissions() & fs::perms::all, static_cast<fs::perms>(0444));
    EXPECT_NE(fs::status(top / "usr/bin/kv3").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_FALSE(fs::exists(own_ / ".rewrought-part"));
    EXPECT_FALSE(fs::exists(games_ / ".incoming"));
}

// Stopped anywhere on the way, the next install of the same file clears
// what the stop left in the game's folder and puts the copy in place.
TEST_F(InstallAcross, AStopDuringTheCopyIsClearedByTheNextInstall)
{
    const fs::path first = appimage("v1.0.0");
    const fs::path second = appimage("v2.0.0");
    const auto run = [&](const fs::path& file) {
        return sdlfe::games::install_file(
            games_.string(), [&](upgrades::update::Game) { return own_.string(); }, file.string(), "", {});
    };
    bool killed_in_copy = false;
    kv3test::kill_after_each_step(
        [&] {
            std::error_code ec;
            fs::remove_all(own_, ec);
            fs::remove_all(games_, ec);
            testing::internal::CaptureStdout();
            ASSERT_TRUE(run(first).ok);
            testing::internal::GetCapturedStdout();
            write_file(own_ / "saves/slot1.sav", "the player's save");
        },
        [&] { return run(second).ok; },
        [&](int steps, kv3test::StepEnd end) {
            SCOPED_TRACE("killed after " + std::to_string(steps) + " steps");
            EXPECT_NE(end, kv3test::StepEnd::failed);
            // Notes whether any kill left .rewrought-part in the game's folder, which shows that a
            // kill happened during the copy.
            killed_in_copy = killed_in_copy || fs::exists(own_ / ".rewrought-part");
            testing::internal::CaptureStdout();
            const Done again = run(second);
            testing::internal::GetCapturedStdout();
            ASSERT_TRUE(again.ok) << again.message << "\n" << describe(tree_of(own_));
            // Whatever step the kill hit, the next run must leave the v2.0.0 program, keep the
            // save and remove .rewrought-part.
            EXPECT_NE(read_file(own_ / "squashfs-root/usr/bin/kv3").find("v2.0.0"), std::string::npos);
            EXPECT_EQ(read_file(own_ / "saves/slot1.sav"), "the player's save");
            EXPECT_FALSE(fs::exists(own_ / ".rewrought-part"));
        });
    EXPECT_TRUE(killed_in_copy);
}

} // namespace
