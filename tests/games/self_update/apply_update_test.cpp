/*
 * Tests apply_update on its two roads: swapping one AppImage named by KV3_UPDATE_TARGET, and
 * unpacking a zip into the portable copy named by KV3_UPDATE_PORTABLE. The fixture's EnvVar
 * members point TMPDIR into a private temporary folder and start the target variables absent, so
 * each test opts into a road by setting one variable for its own scope. StepRule hooks file steps
 * by kind and path so a test can fail a chosen rename or remove. kill_after_each_step stops a run
 * after each step so the test can check what that stop left on disk. Checks compare whole trees
 * through files_of, so any stray entry left beside the program fails them.
 */
#include "games/self_update/apply_update.h"

#include "games/self_update/update_cleanup.h"
#include "orvex/checks/sha256.h"
#include "upgrades/self_update/replace_program.h"

#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/hostile_archive.h"
#include "tests/support/kill_at_step.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_maker.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using kv3test::EnvVar;
using kv3test::read_file;
using kv3test::StepEnd;
using kv3test::StepRule;
using kv3test::write_file;

using Files = std::map<std::string, std::string>;

// Hex SHA-256 of the given bytes, passed to apply_update as the checked hash; when it differs from
// the download's own hash, the update is reported as a changed file.
std::string sha_of(const std::string& text) { return orvex::sha256_hex(text.data(), text.size()); }

// The regular files below `folder` with their bytes, and every other entry
// that is not a folder under the text "<other>".
Files files_of(const fs::path& folder)
{
    Files files;
    std::error_code ec;
    // The error_code overloads keep a missing folder or an unreadable entry from throwing: the
    // loop just stops, and the map holds what was read until then.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string rel = it->path().lexically_relative(folder).generic_string();
        // is_symlink does not follow the link, so a link to a regular file counts as "<other>"
        // instead of having its target's bytes read; folders add no key of their own, so an empty
        // folder leaves no trace in the map.
        if (it->is_symlink() || (!it->is_directory() && !it->is_regular_file())) {
            files[rel] = "<other>";
        } else if (it->is_regular_file()) {
            files[rel] = read_file(it->path());
        }
    }
    return files;
}

bool executable(const fs::path& path)
{
    // Only the owner's execute bit counts, and fs::status follows links to the file they point at.
    return (fs::status(path).permissions() & fs::perms::owner_exec) != fs::perms::none;
}

// A launcher update with its own temporary folder, no target and no
// portable copy unless a test sets them.
class ApplyUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp.path().empty());
        // TMPDIR points at this tmp folder, and downloads exists before any test writes a download
        // into it.
        fs::create_directories(temp.path() / "tmp");
        fs::create_directories(downloads());
    }

    fs::path at(const std::string& name) const { return temp.path() / name; }
    fs::path downloads() const { return temp.path() / "downloads"; }

    // A downloaded file and the SHA-256 its check kept.
    std::string download(const std::string& name, const std::string& bytes)
    {
        write_file(downloads() / name, bytes);
        return (downloads() / name).string();
    }

    kv3test::TempFolder temp;
    // Members are constructed in declaration order, so temp already has its path when TMPDIR is
    // set from it; std::nullopt makes a test start with that variable absent.
    EnvVar tmpdir{"TMPDIR", (temp.path() / "tmp").string()};
    EnvVar target{"KV3_UPDATE_TARGET", std::nullopt};
    EnvVar image{"APPIMAGE", std::nullopt};
    EnvVar appdir{"APPDIR", std::nullopt};
    EnvVar portable{"KV3_UPDATE_PORTABLE", std::nullopt};
};

// ---- the AppImage road ----

TEST_F(ApplyUpdate, AnAppImageReplacesTheTargetAndAStaleOldCopyGoes)
{
    const fs::path program = at("opt/Launcher.AppImage");
    write_file(program, "old program");
    // A stale ".old" from an earlier interrupted swap; the whole-folder check below shows it is
    // gone after a successful update.
    write_file(program.string() + ".old", "an earlier try's");
    EnvVar given("KV3_UPDATE_TARGET", program.string());
    const std::string file = download("Launcher-2.5.0.AppImage", "new program");

    const sdlfe::UpdateApplied applied = sdlfe::apply_update(file, sha_of("new program"));
    EXPECT_TRUE(applied.ok) << applied.message;
    EXPECT_EQ(applied.message, "Installed. The Hexfall launcher starts again now.");
    EXPECT_EQ(applied.detail, program.string());
    // The whole folder is compared, so no ".old" or ".new" copy may remain beside the program.
    EXPECT_EQ(files_of(at("opt")), (Files{{"Launcher.AppImage", "new program"}}));
    EXPECT_TRUE(executable(program));
    EXPECT_FALSE(fs::exists(file)) << "the download goes once it is in place";
}

TEST_F(ApplyUpdate, OnlyTheAppImageThisCopyRunsFromIsReplaced)
{
    // The lower-case ".appimage" target is refused even when KV3_UPDATE_TARGET names it, so the
    // suffix must match exactly, case included.
    const fs::path lower = at("opt/Launcher.appimage");
    const fs::path other = at("opt/Other.AppImage");
    write_file(lower, "old");
    write_file(other, "theirs");
    const std::string file = download("Launcher-2.5.0.AppImage", "new");
    // The refusal carries the download's own path, so the message is built from the file name.
    const std::string refusal = "This copy is not running as an AppImage, so it cannot replace itself: use the "
                                "downloaded " + file + " instead.";
    // Neither variable set.
    EXPECT_EQ(sdlfe::apply_update(file, sha_of("new")).message, refusal);
    {
        EnvVar given("KV3_UPDATE_TARGET", lower.string());
        EXPECT_EQ(sdlfe::apply_update(file, sha_of("new")).message, refusal);
    }
    {
        // Passed on by another program's AppImage that started this one.
        EnvVar passed("APPIMAGE", other.string());
        // APPDIR names another program's mount, so an APPIMAGE passed on by that program is not
        // taken as this copy's own.
        EnvVar mount("APPDIR", at(".mount_other").string());
        EXPECT_EQ(sdlfe::apply_update(file, sha_of("new")).message, refusal);
    }
    // None of the three refusals touched either program or removed the download.
    EXPECT_EQ(read_file(lower), "old");
    EXPECT_EQ(read_file(other), "theirs");
    EXPECT_EQ(read_file(file), "new");
}

TEST_F(ApplyUpdate, AFileThatChangedOrWentIsNotUsed)
{
    const fs::path program = at("opt/Launcher.AppImage");
    write_file(program, "old program");
    EnvVar given("KV3_UPDATE_TARGET", program.string());
    const std::string changed = "The downloaded file changed after it was checked, so nothing was installed. Try again.";
    const std::string image_file = download("Launcher-2.5.0.AppImage", "tampered");
    EXPECT_EQ(sdlfe::apply_update(image_file, sha_of("new program")).message, changed);
    // An empty expected hash is refused with the same message as a mismatching one.
    EXPECT_EQ(sdlfe::apply_update(image_file, "").message, changed);
    const std::string zip = downloads() / "kv3launcher-2.5.0.zip";
    ASSERT_TRUE(kv3test::make_zip(zip, {{"kv3launcher", "new"}}));
    // A zip checked against the wrong hash gets the same message; the next check shows none of the
    // three attempts touched the target.
    EXPECT_EQ(sdlfe::apply_update(zip, sha_of("something else")).message, changed);
    EXPECT_EQ(read_file(program), "old program");
    // A download that no longer exists gets its own message rather than the changed-file one.
    EXPECT_EQ(sdlfe::apply_update((downloads() / "gone.AppImage").string(), sha_of("x")).message,
              "The downloaded file is gone: nothing was installed.");
}

TEST_F(ApplyUpdate, ReplaceProgramRefusesWhatIsNotItsOwnAndRollsBack)
{
    const std::string program = at("opt/Launcher.AppImage").string();
    const std::string fresh = download("new.AppImage", "new program");
    write_file(program, "old program");
    // A link stands where the new copy would be staged; replace_program must refuse it and leave
    // the link exactly as found.
    fs::create_symlink(at("elsewhere"), program + ".new");
    std::string error;
    EXPECT_FALSE(upgrades::update::replace_program(fresh, program, error));
    EXPECT_EQ(error, program + ".new is in the way and is not ours: move it and try again");
    EXPECT_TRUE(fs::is_symlink(program + ".new"));
    fs::remove(program + ".new");

    {
        // The last rename fails: the old program is back and the new copy gone.
        StepRule rule([&](orvex::FileStep step, const fs::path& path) {
            // Returning an errno fails the hooked step with that error, and 0 lets it run; here
            // only renames whose path is the ".new" copy fail with EIO.
            return step == orvex::FileStep::rename && path == program + ".new" ? EIO : 0;
        });
        EXPECT_FALSE(upgrades::update::replace_program(fresh, program, error));
    }
    EXPECT_TRUE(error.starts_with("the new copy could not be put in place (")) << error;
    EXPECT_TRUE(error.ends_with("); the old one is kept")) << error;
    // After the rollback only the old program remains, with no ".new" or ".old" beside it.
    EXPECT_EQ(files_of(at("opt")), (Files{{"Launcher.AppImage", "old program"}}));

    // Both paths are checked for existence first, and each message names which side is missing.
    EXPECT_FALSE(upgrades::update::replace_program(at("none").string(), program, error));
    EXPECT_EQ(error, "the new copy is not there: " + at("none").string());
    EXPECT_FALSE(upgrades::update::replace_program(fresh, at("none").string(), error));
    EXPECT_EQ(error, "the program to replace is not there: " + at("none").string());
}

// The program cannot clean up after itself when it is not there to start:
// whenever the replacement stops, the target's own name holds a whole
// program, before any start-up clean-up.
TEST_F(ApplyUpdate, TheTargetIsNeverMissingWhereverTheReplacementStops)
{
    const fs::path program = at("opt/Launcher.AppImage");
    const std::string fresh = download("new.AppImage", "new program");
    bool saw_new = false;
    // The first lambda resets the disk before each run, the second is the run that gets stopped,
    // and the third inspects what a stop after `steps` file steps left.
    kv3test::kill_after_each_step(
        [&] {
            std::error_code ec;
            fs::remove_all(at("opt"), ec);
            write_file(program, "old program");
            // Modes are reset on every run so the executable check depends on what replace_program
            // does, not on a mode left by an earlier stopped run.
            fs::permissions(program, fs::perms::owner_all);
            fs::permissions(fresh, fs::perms::owner_all);
        },
        [&] {
            std::string error;
            return upgrades::update::replace_program(fresh, program.string(), error);
        },
        [&](int steps, StepEnd end) {
            const std::string when = "killed after " + std::to_string(steps);
            ASSERT_NE(end, StepEnd::failed) << when;
            // symlink_status keeps a link under the target's name from passing as a regular
            // program file.
            ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(program))) << when;
            const std::string now = read_file(program);
            EXPECT_TRUE(now == "old program" || now == "new program") << when << ": " << now;
            EXPECT_TRUE(executable(program)) << when;
            // saw_new shows that some stop came after the new copy already held the program's
            // name, so both sides of the swap were covered.
            saw_new = saw_new || now == "new program";
            // What a stop left beside it goes with the next try.
            std::string error;
            // A retry from every stopped state must succeed and leave only the new program, so
            // whatever a stop left beside it never blocks the next update.
            EXPECT_TRUE(upgrades::update::replace_program(fresh, program.string(), error)) << when << ": " << error;
            EXPECT_EQ(files_of(at("opt")), (Files{{"Launcher.AppImage", "new program"}})) << when;
        });
    EXPECT_TRUE(saw_new);
}

// ---- the portable road ----

class PortableUpdate : public ApplyUpdate {
protected:
    void SetUp() override
    {
        ApplyUpdate::SetUp();
        make_copy();
        // One top folder wraps every entry, and the tests show it is dropped; portable.txt at the
        // top differs from the copy's, yet new_files keeps the copy's own "mine", while the deeper
        // sub/portable.txt is replaced.
        ASSERT_TRUE(kv3test::make_zip(zip(), {{"kv3launcher-2.5.0/", ""},
                                              {"kv3launcher-2.5.0/kv3launcher", "new program"},
                                              {"kv3launcher-2.5.0/a.dat", "new a"},
                                              {"kv3launcher-2.5.0/b/c.dat", "new c"},
                                              {"kv3launcher-2.5.0/portable.txt", "theirs"},
                                              {"kv3launcher-2.5.0/sub/portable.txt", "new sub"}}));
    }

    fs::path copy() const { return temp.path() / "copy"; }
    // The upper-case ".ZIP" suffix is still taken as a zip, so the suffix is matched without
    // regard to case.
    std::string zip() const { return (downloads() / "kv3launcher-2.5.0-linux.ZIP").string(); }

    // Rebuilds the copy from scratch out of old_files, so stop_at_each_step can put it back before
    // every run.
    void make_copy()
    {
        std::error_code ec;
        fs::remove_all(copy(), ec);
        for (const auto& [name, bytes] : old_files) {
            write_file(copy() / name, bytes);
        }
    }

    // Hashes the zip as it is now, so a test that rewrites the zip still passes a matching hash.
    sdlfe::UpdateApplied apply() { return sdlfe::apply_update(zip(), orvex::sha256_file(zip())); }

    const Files old_files = {{"kv3launcher", "old program"},
                             {"a.dat", "old a"},
                             {"portable.txt", "mine"},
                             {"sub/portable.txt", "old sub"}};
    const Files new_files = {{"kv3launcher", "new program"},
                             {"a.dat", "new a"},
                             {"b/c.dat", "new c"},
                             {"portable.txt", "mine"},
                             {"sub/portable.txt", "new sub"}};
    // Derived members are constructed after the base's, so this sets KV3_UPDATE_PORTABLE after the
    // base's portable member has cleared it.
    EnvVar portable_copy{"KV3_UPDATE_PORTABLE", (temp.path() / "copy").string()};
};

TEST_F(PortableUpdate, EveryFileMovesInTheProgramLastAndTheMarkerStays)
{
    std::vector<std::string> moved_in;
    sdlfe::UpdateApplied applied;
    {
        StepRule rule([&](orvex::FileStep step, const fs::path& path) {
            // Records each rename out of the .launcher-update staging folder inside the copy,
            // giving the order files moved in; returning 0 lets every step run.
            if (step == orvex::FileStep::rename && path.string().starts_with((copy() / ".launcher-update/").string())) {
                moved_in.push_back(path.lexically_relative(copy() / ".launcher-update").generic_string());
            }
            return 0;
        });
        applied = apply();
    }
    ASSERT_TRUE(applied.ok) << applied.message;
    EXPECT_EQ(applied.message, "Updated in place: the Hexfall launcher starts again now.");
    EXPECT_EQ(applied.detail, (copy() / "kv3launcher").string());
    EXPECT_EQ(files_of(copy()), new_files);
    EXPECT_TRUE(executable(copy() / "kv3launcher"));
    // Unlike the AppImage road, this road does not remove the zip.
    EXPECT_TRUE(fs::exists(zip())) << "the zip stays for a later start's sweep";
    // The top-level portable.txt never moves in at all, and kv3launcher moves only after every
    // other file.
    EXPECT_EQ(moved_in, (std::vector<std::string>{"a.dat", "b/c.dat", "sub/portable.txt", "kv3launcher"}));
}

TEST(LauncherLast, MovesGoInPathOrderWithTheProgramLast)
{
    std::vector<fs::path> paths = {"kv3launcher", "b/c.dat", "sub/portable.txt", "a.dat"};
    // launcher_last works as a std::sort comparator: paths keep their ordinary order, except
    // kv3launcher, which sorts after all of them.
    std::sort(paths.begin(), paths.end(), sdlfe::launcher_last);
    EXPECT_EQ(paths, (std::vector<fs::path>{"a.dat", "b/c.dat", "sub/portable.txt", "kv3launcher"}));
    // It is irreflexive, as sort requires: the program does not come before itself.
    EXPECT_FALSE(sdlfe::launcher_last("kv3launcher", "kv3launcher"));
}

TEST_F(PortableUpdate, AHostileOrProgramlessZipChangesNothing)
{
    const std::string aim = at("aim").string();
    fs::create_directories(aim);
    const fs::path bad = downloads() / "bad.zip";
    // Each hostile kind points at `aim` from outside the zip's folder; the refusal wraps the
    // unpacker's own error, and neither the copy nor `aim` changes.
    for (const kv3test::Hostile kind : {kv3test::Hostile::dot_dot, kv3test::Hostile::absolute}) {
        ASSERT_TRUE(kv3test::make_hostile_archive(kind, bad, aim));
        const sdlfe::UpdateApplied applied = sdlfe::apply_update(bad.string(), orvex::sha256_file(bad.string()));
        EXPECT_FALSE(applied.ok);
        EXPECT_TRUE(applied.message.starts_with(
            "The update could not be unpacked (the zip names a file outside its folder ("))
            << applied.message;
        EXPECT_TRUE(applied.message.ends_with("): not installed): nothing was changed.")) << applied.message;
        EXPECT_EQ(files_of(copy()), old_files);
        EXPECT_TRUE(fs::is_empty(aim));
    }
    // The program only in a subfolder, beside other top-level files.
    ASSERT_TRUE(kv3test::make_zip(bad, {{"readme.txt", "r"}, {"bin/kv3launcher", "p"}}));
    const sdlfe::UpdateApplied applied = sdlfe::apply_update(bad.string(), orvex::sha256_file(bad.string()));
    // Only a kv3launcher at the zip's top level, or under a single dropped top folder as in SetUp,
    // counts; beside readme.txt nothing is dropped, so bin/kv3launcher is not found.
    EXPECT_EQ(applied.message, "The downloaded zip holds no kv3launcher: nothing was changed.");
    EXPECT_EQ(files_of(copy()), old_files);
}

TEST_F(PortableUpdate, AFailedMoveIsUndoneExactly)
{
    // Five moves in this order: a.dat, b/c.dat, c.dat, sub/portable.txt and
    // kv3launcher. The third fails.
    ASSERT_TRUE(kv3test::make_zip(zip(), {{"kv3launcher", "new program"},
                                          {"a.dat", "new a"},
                                          {"b/c.dat", "new c"},
                                          {"c.dat", "new c2"},
                                          {"sub/portable.txt", "new sub"}}));
    // c.dat already exists in the copy, so undoing the failed move has an old file to restore.
    write_file(copy() / "c.dat", "old c2");
    sdlfe::UpdateApplied applied;
    {
        StepRule rule([&](orvex::FileStep step, const fs::path& path) {
            // Fails the rename of c.dat out of staging; a.dat and b/c.dat have already moved in by
            // then and must be moved back.
            return step == orvex::FileStep::rename && path == copy() / ".launcher-update" / "c.dat" ? EIO : 0;
        });
        applied = apply();
    }
    EXPECT_FALSE(applied.ok);
    EXPECT_EQ(applied.message, "The update could not be put in place (c.dat could not be put in place: " +
                                   std::error_code(EIO, std::generic_category()).message() +
                                   "): this copy is as it was.");
    // The copy must match its state before the update exactly, and the staging folder must be gone
    // too.
    Files expected = old_files;
    expected["c.dat"] = "old c2";
    EXPECT_EQ(files_of(copy()), expected);
    EXPECT_FALSE(fs::exists(copy() / ".launcher-update"));
}

TEST_F(PortableUpdate, ATakenAsideNameMovesOnToTheNextNumber)
{
    // A folder with something in it cannot go with a single removal.
    write_file(copy() / "a.dat.update-old" / "keep.txt", "k");
    sdlfe::UpdateApplied applied;
    {
        // The old a.dat cannot be removed either: it waits for the next start.
        StepRule rule([&](orvex::FileStep step, const fs::path& path) {
            // a.dat.update-old is a non-empty folder, so the old a.dat is set aside as
            // a.dat.update-old1; failing that name's removal makes it a leftover.
            return step == orvex::FileStep::remove && path == copy() / "a.dat.update-old1" ? EBUSY : 0;
        });
        applied = apply();
    }
    ASSERT_TRUE(applied.ok) << applied.message;
    EXPECT_EQ(read_file(copy() / "a.dat.update-old1"), "old a");
    EXPECT_EQ(read_file(copy() / "a.dat.update-old" / "keep.txt"), "k");
    // The leftover list holds each name relative to the copy, one per line.
    EXPECT_EQ(read_file(copy() / ".launcher-update-old.txt"), "a.dat.update-old1\n");

    // The next start removes it.
    sdlfe::clean_after_update();
    Files expected = new_files;
    // The user's folder that blocked the first name survives the clean-up untouched.
    expected["a.dat.update-old/keep.txt"] = "k";
    EXPECT_EQ(files_of(copy()), expected);
}

// A stop after any step of either road leaves, once the next start has
// cleaned up, the old launcher or the new one, whole, with the new program
// startable. `prepare` puts the old copy and the download back each time.
void stop_at_each_step(const std::function<void()>& prepare, const std::string& file, const std::string& sha,
                       const fs::path& folder, const Files& old_files, const Files& new_files,
                       const std::string& program)
{
    bool saw_old = false;
    bool saw_new = false;
    // The run's own result is ignored beyond ok; what counts is the tree after the next start's
    // clean-up.
    kv3test::kill_after_each_step(prepare, [&] { return sdlfe::apply_update(file, sha).ok; },
                                  [&](int steps, StepEnd end) {
                                      const std::string when = "killed after " + std::to_string(steps);
                                      ASSERT_NE(end, StepEnd::failed) << when;
                                      // Captures stdout so the clean-up's log lines stay out of
                                      // the test output.
                                      testing::internal::CaptureStdout();
                                      sdlfe::clean_after_update();
                                      testing::internal::GetCapturedStdout();
                                      const Files now = files_of(folder);
                                      saw_old = saw_old || now == old_files;
                                      saw_new = saw_new || now == new_files;
                                      // A tree in between, neither wholly old nor wholly new,
                                      // fails the check.
                                      EXPECT_TRUE(now == old_files || now == new_files) << when;
                                      if (now == new_files) {
                                          EXPECT_TRUE(executable(folder / program)) << when;
                                      }
                                  });
    // Both results must appear, so the stops covered runs that were cut short and runs that went
    // through.
    EXPECT_TRUE(saw_old);
    EXPECT_TRUE(saw_new);
}

TEST_F(PortableUpdate, AStopAtAnyStepLeavesTheOldOrTheNewCopy)
{
    // prepare rebuilds only the copy; the zip stays after each run, so the hash taken once still
    // matches.
    stop_at_each_step([&] { make_copy(); }, zip(), orvex::sha256_file(zip()), copy(), old_files, new_files,
                      "kv3launcher");
}

TEST_F(ApplyUpdate, AStopAtAnyStepOfTheAppImageRoadLeavesOneWholeProgram)
{
    const fs::path program = at("opt/Launcher.AppImage");
    EnvVar given("KV3_UPDATE_TARGET", program.string());
    // prepare rewrites the download every time because this road removes it once the program is in
    // place.
    const std::string file = (downloads() / "Launcher-2.5.0.AppImage").string();
    stop_at_each_step(
        [&] {
            std::error_code ec;
            fs::remove_all(at("opt"), ec);
            write_file(program, "old program");
            write_file(file, "new program");
        },
        file, sha_of("new program"), at("opt"), Files{{"Launcher.AppImage", "old program"}},
        Files{{"Launcher.AppImage", "new program"}}, "Launcher.AppImage");
}

} // namespace
