/*
 * Tests apply_update from start to end. SetUp packs a new release as a zip, a tar.xz and an
 * AppImage. make_installed() builds the installed folder copy with the player's saves and portable
 * mark, a user folder with settings, and a work folder holding the kit's marker. apply() then runs
 * the update with a source description from source(), and the tests check the returned result, the
 * installed files, the backup made in the user folder, and the report note. The kill tests stop
 * the update after each of its steps, run the repair in a child as the next start would, and
 * require exactly the old copy or the new one. The last two tests start a copied built program
 * that updates and restarts itself.
 */
#include "orvex/update/apply_update.h"

#include "orvex/update/apply/update_repair.h"
#include "orvex/update/notes/update_report.h"
#include "orvex/update/apply/update_siblings.h"
#include "tests/orvex/update/apply_fixture.h"
#include "tests/orvex/update/appimage_maker.h"
#include "tests/orvex/update/update_swap_fixture.h"
#include "tests/support/build_paths.h"
#include "tests/support/env_var.h"
#include "tests/support/kill_at_step.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;
using kv3test::present;
using test_support::listing;
using test_support::Snapshot;
using test_support::snapshot;
using test_support::write_appimage;

// The result messages are compared verbatim, so these texts must match the kit's own texts
// exactly.
const std::string kRestarting = "The game closes now and starts again updated.";
const std::string kNotPutInPlace = "The update could not be put in place: ";
// Built programs beside the tests: the first is written into the AppImage package; the image built
// from record_args is started after an update, and the last test reads back its path and arguments
// from the file named in KV3_TEST_RECORD.
const fs::path appimage_stand_in = kv3test::binary_dir() + "/tests/appimage_stand_in";
const fs::path record_args = kv3test::binary_dir() + "/tests/record_args";

// True when a process whose parent is this one exists.
bool has_child_process()
{
    // Each process's /proc/<pid>/stat is read; any directory error ends the loop and counts as no
    // child.
    const std::string own = std::to_string(::getpid());
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string stat = kv3test::read_file(it->path() / "stat");
        // The command name sits in parentheses and may hold spaces or ')', so the last ')' is
        // searched for. In "1234 (my game) S 999 ..." the text from close+2 is "S", the next space
        // comes before "999", and that parent field is compared with own+" " so that pid 99 does
        // not match 999.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        // ") S <parent> ..."
        const std::size_t parent = stat.find(' ', close + 2);
        if (parent != std::string::npos && stat.compare(parent + 1, own.size() + 1, own + " ") == 0) {
            return true;
        }
    }
    return false;
}

// The file's text once it equals `expected`, or whatever it holds after 10 s.
std::string text_once(const fs::path& file, const std::string& expected)
{
    // Polls every 20 ms for at most 10 seconds, then returns whatever the file holds, so a failing
    // EXPECT shows the last text.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string text = kv3test::read_file(file);
    while (text != expected && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        text = kv3test::read_file(file);
    }
    return text;
}

class ApplyUpdate : public apply_test::ApplyFixture {
protected:
    // The packages are built once per test; make_installed() can rebuild the installed side many
    // times over them.
    void SetUp() override
    {
        ApplyFixture::SetUp();
        place_ = root_ / "game";
        user_ = root_ / "user";
        work_ = root_ / "work";
        write_new_copy();
    }

    // The installed folder copy with the player's saves and portable mark,
    // the user folder, and the game's update work folder holding only its
    // marker. Nothing beside the place.
    void make_installed() const
    {
        // The error code keeps missing paths from throwing; the siblings are cleared too, so each
        // kill run starts from the same layout.
        std::error_code ec;
        for (const fs::path& path : {place_, fs::path(place_.string() + ".new"), fs::path(place_.string() + ".old"),
                                     user_, work_}) {
            fs::remove_all(path, ec);
        }
        // The manifest lists only the program's files, not the saves or the portable mark.
        game_folder("game",
                    {{"game", "old program"},
                     {"data/a.pak", "old a"},
                     {"data/old-only.pak", "only in the old copy"},
                     {"saves/slot1.sav", "the player's save"},
                     {"saves/deep/slot2.sav", "another save"},
                     {"portable.txt", "portable"}},
                    {"game", "data/a.pak", "data/old-only.pak"});
        fs::permissions(place_ / "game", fs::perms(0755));
        write("user/settings.ini", "my settings");
        write("user/keys/bindings.txt", "my keys");
        // The marker is what lets the kit clear a stale "unpacked" folder in this work folder; the
        // stale-unpack test removes it to show that folder is then left alone.
        write(std::string("work/") + orvex::sdl::kUpdateMarkerName, std::string(orvex::sdl::kUpdateMarkerText));
    }

    // The new release's files, packed as a zip and a tar.xz, and an
    // AppImage stand-in that extracts the same names (each holding its own
    // name).
    void write_new_copy() const
    {
        write("new/game", "new program");
        write("new/data/a.pak", "new a");
        write("new/data/b.pak", "new b");
        // The package brings its own portable.txt, but updated_files expects the installed one to
        // survive the update.
        write("new/portable.txt", "the package's own mark");
        write("new/rewrought-files.sha256", manifest_naming({"game", "data/a.pak", "data/b.pak"}));
        fs::permissions(root_ / "new/game", fs::perms(0755));
        fs::create_directories(root_ / "packages");
        // The archive tools run inside "new" so that entries are stored with relative names; -X
        // leaves out extra file attributes.
        test_support::run_tool({"zip", "-q", "-r", "-X", path("packages/kv9.zip"), "."}, path("new"));
        test_support::run_tool({"tar", "-cJf", path("packages/kv9.tar.xz"), "."}, path("new"));
        write_appimage(root_ / "packages/kv9.AppImage", appimage_stand_in);
        // Names and modes of the files the AppImage package extracts; package() copies this file
        // along with the image.
        write("packages/kv9.AppImage.steps",
              "file game 755\nfile data/a.pak 644\nfile data/b.pak 644\nfile portable.txt 644\n"
              "file rewrought-files.sha256 644\n");
    }

    // The package of that name, copied into the work folder.
    fs::path package(const std::string& name) const
    {
        // The ".steps" file is copied only where one exists; the returned path names the package
        // in the work folder.
        for (const std::string& file : {name, name + ".steps"}) {
            if (present(root_ / "packages" / file)) {
                fs::copy_file(root_ / "packages" / file, work_ / file, fs::copy_options::overwrite_existing);
            }
        }
        return work_ / name;
    }

    // The installed copy's files after the update: the package's with the
    // player's saves and the installed portable mark.
    Files updated_files(const std::string& name) const
    {
        // The AppImage's extracted files each hold their own name, while the archives hold the
        // files under "new".
        Files files = name == "kv9.AppImage" ? Files{{"game", "game"},
                                                     {"data/a.pak", "data/a.pak"},
                                                     {"data/b.pak", "data/b.pak"},
                                                     {"rewrought-files.sha256", "rewrought-files.sha256"}}
                                             : files_under(path("new"));
        // The installed portable mark and the saves stay as they were, whatever the package holds.
        files["portable.txt"] = "portable";
        files["saves/slot1.sav"] = "the player's save";
        files["saves/deep/slot2.sav"] = "another save";
        return files;
    }

    // `kind` is cast to CopyKind: 4 is used for a folder copy and 5 for an AppImage copy, and 1
    // and 2 are refused.
    orvex::sdl::UpdateSource source(int kind) const
    {
        orvex::sdl::UpdateSource s;
        s.key = "kv9";
        s.tag_prefix = "v";
        s.tag = "v1.2.0";
        s.kind = static_cast<orvex::CopyKind>(kind);
        s.place = place_.string();
        s.program = "game";
        // "saves" is carried over into the new copy; the backup names are looked up in the user
        // folder.
        s.carried = {"saves"};
        s.backup = {"settings.ini", "keys"};
        s.arguments = {"--after-update"};
        s.agent = "menu";
        // Nothing may start this test program again.
        s.restarts_itself = true;
        return s;
    }

    orvex::sdl::ApplyResult apply(const orvex::sdl::UpdateSource& s, const fs::path& package) const
    {
        // Passes "v1.3.0" as the new tag, along with a counts address that reappears in the report
        // note.
        return orvex::sdl::apply_update(s, static_cast<int>(s.kind), user_.string(), package.string(), true,
                                        "v1.3.0", "https://counts.example.org/kv9");
    }

    std::string note() const { return read((user_ / orvex::kUpdateReportName).string()); }

    // The tags appear with the "v" prefix dropped: "v1.2.0" becomes "from=1.2.0".
    static std::string expected_note()
    {
        return "# An update this game installed, reported once by its next start (orvex-setup-kit)\n"
               "from=1.2.0\nto=1.3.0\nsrc=github\ncounts=https://counts.example.org/kv9\nagent=menu\n";
    }

    // The finished backups (not ".part") in the user folder.
    std::vector<fs::path> backups() const
    {
        std::vector<fs::path> found;
        std::error_code ec;
        for (fs::directory_iterator it(user_ / "Backups", ec), end; !ec && it != end; it.increment(ec)) {
            // A ".part" backup is one still being written, so it does not count.
            if (it->path().extension() != ".part") {
                found.push_back(it->path());
            }
        }
        return found;
    }

    // A backup's copies of the player's files, its note left out.
    static Files backed_up(const fs::path& backup)
    {
        Files files = files_under(backup.string());
        // Only the player's files are compared; the backup's own note is left out.
        files.erase("rewrought-backup.txt");
        return files;
    }

    static Files player_files() { return {{"settings.ini", "my settings"}, {"keys/bindings.txt", "my keys"}}; }

    // Nothing changed: the installed copy as it was, the package still
    // there, no note, no backup.
    void expect_nothing_changed(const Snapshot& before, const fs::path& package) const
    {
        EXPECT_EQ(listing(snapshot(place_)), listing(before));
        EXPECT_TRUE(present(package));
        EXPECT_FALSE(present(user_ / orvex::kUpdateReportName));
        EXPECT_FALSE(present(user_ / "Backups"));
    }

    // The folder copy updated with the named package, then again with the
    // update killed after each of its steps in turn: the next start (its
    // repair) finds the old copy or the new one, exactly, the player's saves
    // in it once, the backup kept once made, and the note only beside the
    // new copy.
    void apply_killed_after_each_step(const std::string& name)
    {
        make_installed();
        const Snapshot old_copy = snapshot(place_);
        // One uninterrupted run first, to record the new copy exactly as a finished update leaves
        // it.
        const orvex::sdl::ApplyResult whole = apply(source(4), package(name));
        ASSERT_TRUE(whole.updated) << whole.message;
        EXPECT_EQ(whole.message, kRestarting);
        EXPECT_EQ(files_under(place_.string()), updated_files(name));
        EXPECT_EQ(test_support::mode_text(place_ / "game"), "0755");
        ASSERT_EQ(backups().size(), 1u);
        EXPECT_EQ(whole.backup, backups().front().string());
        EXPECT_EQ(backed_up(whole.backup), player_files());
        EXPECT_EQ(note(), expected_note());
        // After success, the package, the unpack folder and both siblings are gone.
        EXPECT_FALSE(present(work_ / name));
        EXPECT_FALSE(present(work_ / "unpacked"));
        EXPECT_FALSE(present(place_.string() + ".new"));
        EXPECT_FALSE(present(place_.string() + ".old"));
        const Snapshot new_copy = snapshot(place_);

        int new_seen = 0;
        // Each run rebuilds the layout, starts the update, kills it after the next step in turn,
        // and then calls the check with the step count and how the run ended.
        const int runs = kv3test::kill_after_each_step(
            [&] {
                make_installed();
                package(name);
            },
            [&] { return apply(source(4), work_ / name).updated; },
            [&](int steps, kv3test::StepEnd end) {
                SCOPED_TRACE("killed after " + std::to_string(steps) + " steps");
                EXPECT_NE(end, kv3test::StepEnd::failed);
                // The repair runs in a child, as the game's next start would, and leaves the
                // parent's state untouched.
                EXPECT_EQ(test_support::run_in_child([&] {
                              orvex::repair_interrupted_update(place_.string(), {"saves"}, "game");
                              orvex::remove_left_old_copy(place_.string(), "game", nullptr);
                              return 0;
                          }),
                          0);
                const std::string now = listing(snapshot(place_));
                // The whole listing must equal the new copy or the old one; anything in between
                // fails as "neither copy".
                const bool updated = now == listing(new_copy);
                if (updated) {
                    ++new_seen;
                } else {
                    EXPECT_EQ(now, listing(old_copy)) << "neither copy";
                    // A run that reached its end must have left the new copy.
                    EXPECT_NE(end, kv3test::StepEnd::done);
                    EXPECT_FALSE(present(user_ / orvex::kUpdateReportName));
                }
                if (end == kv3test::StepEnd::done) {
                    EXPECT_EQ(note(), expected_note());
                }
                // Whatever the stop, no save may remain in a sibling once the repair has run.
                for (const std::string& sibling : {place_.string() + ".new", place_.string() + ".old"}) {
                    EXPECT_FALSE(present(fs::path(sibling) / "saves")) << sibling;
                }
                EXPECT_FALSE(present(place_ / orvex::kUpdateCopyMarkName));
                const std::vector<fs::path> made = backups();
                // Never more than one backup; once the new copy is in place, exactly one.
                EXPECT_LE(made.size(), 1u);
                if (updated) {
                    EXPECT_EQ(made.size(), 1u);
                }
                if (!made.empty()) {
                    EXPECT_EQ(backed_up(made.front()), player_files());
                }
                EXPECT_EQ(files_under(user_.string()).count("settings.ini"), 1u);
            });
        // More than 10 runs shows that the stops were tried at many steps; at least 2 new copies
        // means some stop before the end is still repaired forward.
        EXPECT_GT(runs, 10);
        EXPECT_GE(new_seen, 2);
    }

    fs::path place_;
    fs::path user_;
    fs::path work_;
};

TEST_F(ApplyUpdate, AFolderCopyFromAZipIsTheOldOrTheNewCopyWhereverItStops)
{
    apply_killed_after_each_step("kv9.zip");
}

TEST_F(ApplyUpdate, AFolderCopyFromATarXzIsTheOldOrTheNewCopyWhereverItStops)
{
    apply_killed_after_each_step("kv9.tar.xz");
}

TEST_F(ApplyUpdate, AFolderCopyFromAnAppImageIsExtractedAndIsTheOldOrTheNewCopyWhereverItStops)
{
    apply_killed_after_each_step("kv9.AppImage");
}

TEST_F(ApplyUpdate, AnAppImageCopyIsTheOldOrTheNewFileWhereverItStops)
{
    const fs::path image = root_ / "apps" / "Kv9.AppImage";
    const auto prepare = [&] {
        make_installed();
        write("apps/Kv9.AppImage", "old image");
        fs::permissions(image, fs::perms(0755));
        package("kv9.AppImage");
    };
    orvex::sdl::UpdateSource s = source(5);
    // For an AppImage copy, the place is the image file itself and there is no program name.
    s.place = image.string();
    s.program = "";
    // entry_text gives the entry's kind, mode and content, e.g. "file 0755 old image".
    const std::string new_image = "file 0755 " + kv3test::read_file(root_ / "packages/kv9.AppImage");

    prepare();
    const orvex::sdl::ApplyResult whole = apply(s, work_ / "kv9.AppImage");
    ASSERT_TRUE(whole.updated) << whole.message;
    EXPECT_EQ(whole.message, kRestarting);
    EXPECT_EQ(test_support::entry_text(image), new_image);
    EXPECT_EQ(backed_up(whole.backup), player_files());
    EXPECT_EQ(note(), expected_note());
    EXPECT_FALSE(present(work_ / "kv9.AppImage"));
    EXPECT_FALSE(present(image.string() + ".new"));

    int new_seen = 0;
    const int runs = kv3test::kill_after_each_step(
        prepare, [&] { return apply(s, work_ / "kv9.AppImage").updated; },
        [&](int steps, kv3test::StepEnd end) {
            SCOPED_TRACE("killed after " + std::to_string(steps) + " steps");
            EXPECT_NE(end, kv3test::StepEnd::failed);
            EXPECT_EQ(test_support::run_in_child([&] {
                          // An AppImage copy carries no entries and has no program name.
                          orvex::repair_interrupted_update(image.string(), {}, "");
                          orvex::remove_left_old_copy(image.string(), "", nullptr);
                          return 0;
                      }),
                      0);
            const std::string now = test_support::entry_text(image);
            if (now == new_image) {
                ++new_seen;
                EXPECT_EQ(backups().size(), 1u);
            } else {
                EXPECT_EQ(now, "file 0755 old image");
                EXPECT_NE(end, kv3test::StepEnd::done);
                EXPECT_FALSE(present(user_ / orvex::kUpdateReportName));
            }
            // A backup, once made, holds only the player's files, even when the old image came
            // back.
            if (!backups().empty()) {
                EXPECT_EQ(backed_up(backups().front()), player_files());
            }
        });
    EXPECT_GE(runs, 3);
    EXPECT_GE(new_seen, 1);
}

TEST_F(ApplyUpdate, AnAppImageCopyRefusesAPackageThatIsNoAppImage)
{
    make_installed();
    write("apps/Kv9.AppImage", "old image");
    orvex::sdl::UpdateSource s = source(5);
    s.place = path("apps/Kv9.AppImage");
    s.program = "";
    const Snapshot before = snapshot(root_ / "apps");
    const fs::path zip = package("kv9.zip");
    // A zip given to an AppImage copy is refused before any backup is made, so result.backup is
    // empty.
    const orvex::sdl::ApplyResult result = apply(s, zip);
    EXPECT_FALSE(result.updated);
    EXPECT_EQ(result.message, kNotPutInPlace + "the downloaded package is not an AppImage");
    EXPECT_EQ(result.backup, "");
    EXPECT_EQ(listing(snapshot(root_ / "apps")), listing(before));
    EXPECT_TRUE(present(zip));
    EXPECT_FALSE(present(user_ / orvex::kUpdateReportName));
    EXPECT_FALSE(present(user_ / "Backups"));
}

TEST_F(ApplyUpdate, TheBackupIsMadeOnlyOfTheNamesAskedFor)
{
    make_installed();
    orvex::sdl::UpdateSource s = source(4);
    // With no names to back up, no Backups folder is made and the update still goes on.
    s.backup = {};
    orvex::sdl::ApplyResult result = apply(s, package("kv9.zip"));
    EXPECT_TRUE(result.updated) << result.message;
    EXPECT_EQ(result.backup, "");
    EXPECT_FALSE(present(user_ / "Backups"));
    EXPECT_EQ(note(), expected_note());

    // The hook's names win over the list.
    make_installed();
    s.backup = {"settings.ini"};
    // The hook's list replaces `backup`, so only "keys" is copied.
    s.backup_hook = [] { return std::vector<std::string>{"keys"}; };
    result = apply(s, package("kv9.zip"));
    EXPECT_TRUE(result.updated) << result.message;
    EXPECT_EQ(backed_up(result.backup), (Files{{"keys/bindings.txt", "my keys"}}));
}

TEST_F(ApplyUpdate, ABackupThatFailsChangesNothing)
{
    make_installed();
    // A file where the Backups folder should go makes the backup fail before anything is touched.
    write("user/Backups", "a file where the folder goes");
    const Snapshot before = snapshot(place_);
    const fs::path zip = package("kv9.zip");
    const orvex::sdl::ApplyResult result = apply(source(4), zip);
    EXPECT_FALSE(result.updated);
    EXPECT_EQ(result.backup, "");
    const std::string start = "Your files could not be backed up, so nothing was changed: ";
    EXPECT_EQ(result.message.rfind(start, 0), 0u) << result.message;
    // The message goes on past the fixed text with the reason for the failure.
    EXPECT_GT(result.message.size(), start.size());
    EXPECT_EQ(listing(snapshot(place_)), listing(before));
    EXPECT_TRUE(present(zip));
    EXPECT_FALSE(present(user_ / orvex::kUpdateReportName));
}

TEST_F(ApplyUpdate, RefusalsBeforeAnythingChanges)
{
    make_installed();
    const Snapshot before = snapshot(place_);
    const fs::path zip = package("kv9.zip");

    // Kind 1 is refused outright, before any backup.
    orvex::sdl::ApplyResult result = apply(source(1), zip);
    EXPECT_FALSE(result.updated);
    EXPECT_EQ(result.message, "This copy can't update itself: get the new version from its release page.");
    expect_nothing_changed(before, zip);

    // Without the manifest the update refuses; the message begins with the folder's path.
    fs::remove(place_ / "rewrought-files.sha256");
    const Snapshot without_record = snapshot(place_);
    result = apply(source(4), zip);
    EXPECT_EQ(result.message.rfind("This copy's folder (" + place_.string() + ") has no record", 0), 0u)
        << result.message;
    expect_nothing_changed(without_record, zip);
    // The same manifest is written back, so the folder matches `before` again for the next check.
    write("game/rewrought-files.sha256", manifest_naming({"game", "data/a.pak", "data/old-only.pak"}));

    // An old copy beside the place that is not the update's own.
    write("game.old/my own file", "the player's");
    result = apply(source(4), zip);
    EXPECT_FALSE(result.updated);
    EXPECT_EQ(result.message, place_.string() +
                                  ".old is in the way and is not this game's: move it elsewhere, then the update can "
                                  "go on.");
    expect_nothing_changed(before, zip);
    EXPECT_EQ(read(path("game.old/my own file")), "the player's");
}

TEST_F(ApplyUpdate, AnOldCopyTheLastUpdateLeftIsClearedFirst)
{
    make_installed();
    write("game.old/game", "an older program");
    write(std::string("game.old/") + orvex::kUpdateCopyMarkName, "mark");
    // The old copy is cleared before the swap, and that is reported on stdout with the "orvex:
    // update: " prefix.
    testing::internal::CaptureStdout();
    const orvex::sdl::ApplyResult result = apply(source(4), package("kv9.zip"));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(result.updated) << result.message;
    EXPECT_FALSE(present(path("game.old")));
    EXPECT_EQ(printed.rfind("orvex: update: ", 0), 0u) << printed;
    EXPECT_EQ(files_under(place_.string()), updated_files("kv9.zip"));
}

TEST_F(ApplyUpdate, AFailureAfterTheBackupKeepsIt)
{
    make_installed();
    const Snapshot before = snapshot(place_);
    // Text that is no archive fails the unpack, which comes after the backup, so the backup stays.
    write("work/kv9.zip", "not an archive at all");
    orvex::sdl::ApplyResult result = apply(source(4), work_ / "kv9.zip");
    EXPECT_FALSE(result.updated);
    EXPECT_EQ(result.message.rfind("The update could not be unpacked: ", 0), 0u) << result.message;
    EXPECT_EQ(backed_up(result.backup), player_files());
    EXPECT_EQ(listing(snapshot(place_)), listing(before));
    EXPECT_FALSE(present(user_ / orvex::kUpdateReportName));
    // A failed unpack leaves no "unpacked" folder behind.
    EXPECT_FALSE(present(work_ / "unpacked"));

    // A Windows setup copy may update itself, but not on this system: only
    // its backup is made.
    make_installed();
    const fs::path zip = package("kv9.zip");
    // Kind 2 makes the backup and then refuses, leaving the package in place.
    result = apply(source(2), zip);
    EXPECT_FALSE(result.updated);
    EXPECT_EQ(result.message,
              "This copy can't update itself on this system: get the new version from its release page.");
    EXPECT_EQ(backed_up(result.backup), player_files());
    EXPECT_EQ(listing(snapshot(place_)), listing(before));
    EXPECT_TRUE(present(zip));
    EXPECT_FALSE(present(user_ / orvex::kUpdateReportName));
}

TEST_F(ApplyUpdate, AStaleUnpackFolderIsClearedOnlyInTheKitsWorkFolder)
{
    make_installed();
    write("work/unpacked/stale.pak", "from an update that stopped");
    orvex::sdl::ApplyResult result = apply(source(4), package("kv9.zip"));
    EXPECT_TRUE(result.updated) << result.message;
    EXPECT_EQ(files_under(place_.string()), updated_files("kv9.zip"));
    EXPECT_FALSE(present(work_ / "unpacked"));

    // Beside a package elsewhere, a folder of that name is left alone.
    make_installed();
    const Snapshot before = snapshot(place_);
    // Without the kit's marker, the work folder is not the kit's, so an "unpacked" folder there is
    // the player's and blocks the unpack.
    fs::remove(work_ / orvex::sdl::kUpdateMarkerName);
    write("work/unpacked/mine.txt", "the player's");
    result = apply(source(4), package("kv9.zip"));
    EXPECT_FALSE(result.updated);
    EXPECT_EQ(result.message, "The update could not be unpacked: " + (work_ / "unpacked").string() + " is in the way");
    EXPECT_EQ(read(path("work/unpacked/mine.txt")), "the player's");
    EXPECT_EQ(listing(snapshot(place_)), listing(before));
    EXPECT_EQ(backed_up(result.backup), player_files());
}

TEST_F(ApplyUpdate, AGameThatRestartsItselfGetsNoRestartCommand)
{
    make_installed();
    const fs::path zip = package("kv9.zip");
    // In a child, whose own children are then easy to tell.
    const int code = test_support::run_in_child([&] {
        const orvex::sdl::ApplyResult result = apply(source(4), zip);
        if (!result.updated || result.message != kRestarting) {
            return 1;
        }
        return has_child_process() ? 2 : 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(note(), expected_note());
}

// The stand-in game updates itself as a real game would: the kit finds its
// place from its own path and starts it again once it has ended.
TEST_F(ApplyUpdate, AFolderCopyStartsAgainUpdatedOnceTheOldProcessEnded)
{
    // The canonical root keeps every path the same as the paths the copy finds from its own
    // location.
    const fs::path real_root = fs::canonical(root_);
    const fs::path program = copy_stand_in("Kv9/kv9");
    game_folder("Kv9", {{"saves/slot1.sav", "the player's save"}}, {"kv9"});
    fs::create_directories(user_);
    const fs::path restarted = real_root / "restarted.txt";
    // The new program tells whether the process that applied it still ran.
    write("next/kv9", "#!/bin/sh\n"
                      "if kill -0 \"$(cat '" + (real_root / "user/apply.pid").string() + "')\" 2>/dev/null; "
                      "then when=early; else when=after; fi\n"
                      "{ echo \"$when\"; printf '%s\\n' \"$0\" \"$@\"; } > '" + restarted.string() + ".part'\n"
                      "mv '" + restarted.string() + ".part' '" + restarted.string() + "'\n");
    write("next/rewrought-files.sha256", manifest_naming({"kv9"}));
    fs::create_directories(work_);
    test_support::run_tool({"zip", "-q", "-r", "-X", path("work/kv9.zip"), "."}, path("next"));

    // "two words" and "$HOME" check that the restart passes each argument on exactly, neither
    // split nor expanded.
    const std::string printed = run_copy(program, {"apply", "4", (real_root / "user").string(),
                                                   (real_root / "work/kv9.zip").string(), "v1.3.0",
                                                   "--after-update", "two words", "$HOME"});
    EXPECT_NE(printed.find("updated=1\nbackup=\nmessage=" + kRestarting + "\n"), std::string::npos) << printed;
    // "after" shows the new program started only once the old process had ended.
    const std::string expected =
        "after\n" + (real_root / "Kv9/kv9").string() + "\n--after-update\ntwo words\n$HOME\n";
    EXPECT_EQ(text_once(restarted, expected), expected);
    EXPECT_EQ(read(path("Kv9/saves/slot1.sav")), "the player's save");
    EXPECT_NE(read(path("user/orvex-updated.txt")).find("\nto=1.3.0\n"), std::string::npos);
}

TEST_F(ApplyUpdate, AnAppImageStartsAgainFromItsOwnPath)
{
    const fs::path real_root = fs::canonical(root_);
    const fs::path program = copy_stand_in("AppDir/usr/bin/kv9");
    write("apps/Kv9.AppImage", "old image");
    fs::create_directories(user_);
    write_appimage(work_ / "Kv9.AppImage", record_args);
    const std::string new_image = read(path("work/Kv9.AppImage"));
    const fs::path record = real_root / "record.txt";
    // APPDIR and APPIMAGE tell the copy it runs from an AppImage, and where that image lies.
    const kv3test::EnvVar app_dir("APPDIR", (real_root / "AppDir").string());
    const kv3test::EnvVar app_image("APPIMAGE", (real_root / "apps/Kv9.AppImage").string());
    const kv3test::EnvVar record_to("KV3_TEST_RECORD", record.string());

    const std::string printed = run_copy(program, {"apply", "5", (real_root / "user").string(),
                                                   (real_root / "work/Kv9.AppImage").string(), "v1.3.0",
                                                   "--after-update", "x y"});
    EXPECT_NE(printed.find("updated=1\n"), std::string::npos) << printed;
    // The restarted image is started from the APPIMAGE path with the arguments unchanged.
    const std::string expected = (real_root / "apps/Kv9.AppImage").string() + "\n--after-update\nx y\n";
    EXPECT_EQ(text_once(record, expected), expected);
    EXPECT_EQ(read(path("apps/Kv9.AppImage")), new_image);
    // After the update, the package in the work folder is gone.
    EXPECT_FALSE(present(work_ / "Kv9.AppImage"));
}

}  // namespace
