#include "games/install/unpack_package.h"

#include "games/work_folders.h"
#include "orvex/files/copies/free_space.h"
#include "tests/orvex/files/swap_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/hostile_archive.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_maker.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kv3test::read_file;
using kv3test::write_file;
using test_support::describe;
using test_support::Tree;
using test_support::tree_of;

class Unpack : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Staging lies two levels below root_, so tests can check that nothing escaped into root_
        // or root_/games next to it.
        root_ = temp_.path();
        // A fatal failure in SetUp skips the test body, so no test runs with paths relative to the
        // working directory.
        ASSERT_FALSE(root_.empty());
        staging_ = root_ / "games" / ".incoming";
    }

    // Runs `command` in `folder` through the shell-free runner.
    static void make_with(const fs::path& folder, const std::vector<std::string>& command)
    {
        // The working directory is process-wide. It is restored before the ASSERT, so a failing
        // tool does not leave later tests running inside the source folder.
        const fs::path here = fs::current_path();
        fs::current_path(folder);
        const int code = kv3test::run_program(command);
        fs::current_path(here);
        ASSERT_EQ(code, 0) << command.front();
    }

    bool unpack(const fs::path& package, std::string& error, const sdlfe::games::StageProgress& progress = {})
    {
        // Cleared so a test that reuses one string across calls sees only this call's message.
        error.clear();
        return sdlfe::games::unpack_into(package.string(), staging_, progress, &error);
    }

    // The staged tree without the marker, which every unpack writes first.
    Tree staged() const { return test_support::without(tree_of(staging_), sdlfe::games::staging_marker); }

    kv3test::TempFolder temp_;
    fs::path root_;
    fs::path staging_;
};

// Each archiver's zip must give the same staged tree, with Korvath3-v1.0.0/ removed from every
// path and the empty folder still present.
TEST_F(Unpack, OneTopFolderIsStrippedWhateverToolMadeTheZip)
{
    const fs::path source = root_ / "src";
    write_file(source / "Korvath3-v1.0.0/kv3", "program");
    write_file(source / "Korvath3-v1.0.0/data/a.pak", std::string(70000, 'a'));
    fs::create_directories(source / "Korvath3-v1.0.0/empty");
    const std::vector<std::pair<std::string, std::vector<std::string>>> tools = {
        {"zip", {"zip", "-qr", (root_ / "zip.zip").string(), "Korvath3-v1.0.0"}},
        {"bsdtar", {"bsdtar", "-a", "-cf", (root_ / "bsdtar.zip").string(), "Korvath3-v1.0.0"}},
        {"7z", {"7z", "a", "-tzip", "-bso0", "-bsp0", (root_ / "7z.zip").string(), "Korvath3-v1.0.0"}},
    };
    const Tree expected = {{"data", "folder"},
                           {"data/a.pak", "file:" + std::string(70000, 'a')},
                           {"empty", "folder"},
                           {"kv3", "file:program"}};
    for (const auto& [tool, command] : tools) {
        SCOPED_TRACE(tool);
        // Run inside source, so every entry starts with the top folder's name rather than with the
        // temp path.
        make_with(source, command);
        std::string error;
        ASSERT_TRUE(unpack(root_ / (tool + ".zip"), error)) << error;
        EXPECT_EQ(staged(), expected) << describe(staged());
        // The marker's text is checked exactly, so a change to it breaks this test.
        EXPECT_EQ(read_file(staging_ / sdlfe::games::staging_marker), "being installed by the launcher\n");
        // Removed so the next tool's unpack starts with no staging folder.
        fs::remove_all(staging_);
    }
}

// A loose file beside the folder means there is no single top folder, so nothing is stripped and
// readme.txt stays at the top.
TEST_F(Unpack, ATopLevelFileKeepsTheLayout)
{
    const fs::path source = root_ / "src";
    write_file(source / "top/kv3", "program");
    write_file(source / "readme.txt", "read me");
    make_with(source, {"zip", "-qr", (root_ / "p.zip").string(), "top", "readme.txt"});
    std::string error;
    ASSERT_TRUE(unpack(root_ / "p.zip", error)) << error;
    EXPECT_EQ(staged(), (Tree{{"readme.txt", "file:read me"}, {"top", "folder"}, {"top/kv3", "file:program"}}))
        << describe(staged());
}

TEST_F(Unpack, NamesOutsideTheFolderRefuseThePackage)
{
    using kv3test::Hostile;
    // The hostile names are built to point into aim, so an empty aim afterwards shows that no
    // entry was written through them.
    const fs::path aim = root_ / "aim";
    fs::create_directories(aim);
    const std::vector<Hostile> kinds = {Hostile::dot_dot, Hostile::absolute,  Hostile::backslash,
                                        Hostile::drive,   Hostile::dot_part, Hostile::empty_part};
    std::vector<std::pair<Hostile, fs::path>> archives;
    // Each kind gets its own archive, named by its index in kinds.
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        archives.emplace_back(kinds[i], root_ / ("hostile" + std::to_string(i) + ".zip"));
    }
    ASSERT_TRUE(kv3test::make_hostile_archives(archives, aim.string()));
    for (const auto& [kind, archive] : archives) {
        const std::vector<std::string> names = kv3test::hostile_entry_names(kind, aim.string());
        // The second name from hostile_entry_names is the one the error must quote.
        SCOPED_TRACE(names[1]);
        std::string error;
        EXPECT_FALSE(unpack(archive, error));
        // A backslash name comes from the reader with "/" in its place.
        std::string shown = names[1];
        std::replace(shown.begin(), shown.end(), '\\', '/');
        EXPECT_EQ(error, "the zip names a file outside its folder (" + shown + "): not installed");
        // These three checks look for escapes into aim, into root_/games beside staging, and into
        // root_ itself.
        EXPECT_TRUE(fs::is_empty(aim));
        EXPECT_FALSE(fs::exists(root_ / "games" / "escaped.txt"));
        EXPECT_FALSE(fs::exists(root_ / "escaped-deep.txt"));
        // Each refusal may leave a partly filled staging folder; clear_staging must remove it and
        // report success before the next archive.
        EXPECT_TRUE(sdlfe::games::clear_staging(staging_.string()));
        EXPECT_FALSE(fs::exists(staging_));
    }
    // A name with a control byte could not be written to a list of names
    // (the launcher's own update journals its files, one name a line).
    for (const char* name : {"a\tb", "a\nb"}) {
        // A valid entry comes first, and the control byte stays as it is inside the quoted name in
        // the error.
        ASSERT_TRUE(kv3test::make_zip(root_ / "odd.zip", {{"ok.txt", "ok"}, {name, "x"}}));
        std::string error;
        EXPECT_FALSE(unpack(root_ / "odd.zip", error));
        EXPECT_EQ(error, std::string("the zip names a file outside its folder (") + name + "): not installed");
        EXPECT_TRUE(sdlfe::games::clear_staging(staging_.string()));
    }
}

TEST_F(Unpack, APackageWhoseEveryEntryLeavesTheFolderIsRefusedNotReRooted)
{
    // Every entry under ".." or the root is one top folder: stripping it
    // must not carry the files inside.
    using kv3test::Hostile;
    const fs::path aim = root_ / "aim";
    fs::create_directories(aim);
    const std::vector<std::pair<Hostile, fs::path>> archives = {{Hostile::every_dot_dot, root_ / "dots.zip"},
                                                                {Hostile::every_absolute, root_ / "root.zip"}};
    ASSERT_TRUE(kv3test::make_hostile_archives(archives, aim.string()));
    for (const auto& [kind, archive] : archives) {
        const std::string first = kv3test::hostile_entry_names(kind, aim.string()).front();
        SCOPED_TRACE(first);
        // The refusal is checked both through unpack_package and through the fixture's unpack_into
        // helper; both must quote the first entry.
        for (const bool whole_road : {false, true}) {
            std::string error;
            const bool unpacked = whole_road ? sdlfe::games::unpack_package(archive.string(), staging_.string(), &error)
                                             : unpack(archive, error);
            EXPECT_FALSE(unpacked);
            EXPECT_EQ(error, "the zip names a file outside its folder (" + first + "): not installed");
            // Stripping the shared top folder would have carried ok.txt and sub out of it, so
            // neither may appear in staging or in root_.
            EXPECT_EQ(staged(), Tree{}) << describe(staged());
            EXPECT_TRUE(fs::is_empty(aim));
            EXPECT_FALSE(fs::exists(root_ / "ok.txt"));
            EXPECT_FALSE(fs::exists(root_ / "sub"));
            EXPECT_TRUE(sdlfe::games::clear_staging(staging_.string()));
        }
    }
}

TEST_F(Unpack, LinksAndSpecialFilesAreSkipped)
{
    using kv3test::Hostile;
    const fs::path aim = root_ / "aim";
    fs::create_directories(aim);
    // The hostile archives are built with aim as their target; the hard-link archive is written as
    // a tar.
    ASSERT_TRUE(kv3test::make_hostile_archives({{Hostile::link_then_file, root_ / "link.zip"},
                                                {Hostile::link_then_same, root_ / "same.zip"},
                                                {Hostile::fifo, root_ / "fifo.zip"},
                                                {Hostile::hard_link, root_ / "hard.tar"}},
                                               aim.string()));
    // A tar under a zip's name still goes through the reader: its hard link
    // must not land either.
    fs::rename(root_ / "hard.tar", root_ / "hard.zip");
    // A skipped symlink named link lets the later link/escaped.txt make a real folder inside
    // staging, and the same-named file then becomes a plain file. The fifo comes out as an empty
    // file, and the tar's hard link is dropped.
    const std::vector<std::pair<std::string, Tree>> cases = {
        {"link.zip", {{"ok.txt", "file:ok\n"}, {"link", "folder"}, {"link/escaped.txt", "file:escaped\n"}}},
        {"same.zip", {{"ok.txt", "file:ok\n"}, {"link", "file:escaped\n"}}},
        {"fifo.zip", {{"ok.txt", "file:ok\n"}, {"pipe", "file:"}}},
        {"hard.zip", {{"ok.txt", "file:ok\n"}}},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        std::string error;
        ASSERT_TRUE(unpack(root_ / name, error)) << error;
        EXPECT_EQ(staged(), expected) << describe(staged());
        // Whatever the link pointed at stays untouched.
        EXPECT_TRUE(fs::is_empty(aim));
        fs::remove_all(staging_);
    }
}

// A cut zip, a zip with no entries, a tar and a missing file must each fail with their own
// message.
TEST_F(Unpack, EmptyTruncatedAndOtherPackagesFail)
{
    const fs::path source = root_ / "src";
    write_file(source / "kv3", std::string(300000, 'k'));
    make_with(source, {"zip", "-q", (root_ / "full.zip").string(), "kv3"});
    const std::string whole = read_file(root_ / "full.zip");
    // Where the halving cut lands decides which step fails, so the check below accepts any of
    // three message starts.
    write_file(root_ / "cut.zip", whole.substr(0, whole.size() / 2));
    // The smallest zip: its end record alone.
    write_file(root_ / "empty.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    make_with(source, {"bsdtar", "-cf", (root_ / "game.tar").string(), "kv3"});

    std::string error;
    EXPECT_FALSE(unpack(root_ / "empty.zip", error));
    EXPECT_EQ(error, "the zip is empty");
    EXPECT_FALSE(unpack(root_ / "cut.zip", error));
    EXPECT_TRUE(error.rfind("the zip could not be read (", 0) == 0 || error.rfind("could not unpack kv3 (", 0) == 0 ||
                error.rfind("the zip could not be opened (", 0) == 0)
        << error;
    // The kind is judged by the file name, so a .tar is refused by name and the message quotes
    // that name.
    EXPECT_FALSE(unpack(root_ / "game.tar", error));
    EXPECT_EQ(error, "the launcher installs a game's .AppImage on Linux: game.tar");
    // A path that does not exist fails at the opening step.
    EXPECT_FALSE(unpack(root_ / "missing.zip", error));
    EXPECT_EQ(error.rfind("the zip could not be opened (", 0), 0u) << error;
}

TEST_F(Unpack, CancelStopsTheZip)
{
    const fs::path source = root_ / "src";
    for (int i = 0; i < 4; ++i) {
        write_file(source / ("top/f" + std::to_string(i)), std::string(1000, 'x'));
    }
    make_with(source, {"zip", "-qr", (root_ / "p.zip").string(), "top"});
    std::vector<double> seen;
    std::string error;
    // The callback allows the first report and refuses the second: seen holds 1 (1 < 2, go on),
    // then 2 (stop).
    EXPECT_FALSE(unpack(root_ / "p.zip", error, [&](double fraction, const std::string& text) {
        EXPECT_EQ(text, "Unpacking");
        seen.push_back(fraction);
        return seen.size() < 2;
    }));
    EXPECT_EQ(error, "canceled");
    ASSERT_EQ(seen.size(), 2u);
    // The fractions must rise between reports and stay at most 1.
    EXPECT_GT(seen[1], seen[0]);
    EXPECT_LE(seen[1], 1.0);
}

// Sets the size the zip declares for its entry `name`, in the entry's own
// header and in the central directory, as a hostile zip may.
void declare_size(const fs::path& zip, const std::string& name, std::uint32_t declared)
{
    // put writes a four-byte little-endian number; number reads a two-byte little-endian one.
    std::string bytes = read_file(zip);
    const auto put = [&bytes](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
        }
    };
    const auto number = [&bytes](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    // (signature, offset of the name's length, of the name, of the size)
    const std::tuple<std::string, std::size_t, std::size_t, std::size_t> headers[] = {
        {std::string("PK\x03\x04", 4), 26, 30, 22},
        {std::string("PK\x01\x02", 4), 28, 46, 24},
    };
    int patched = 0;
    for (const auto& [signature, length_at, name_at, size_at] : headers) {
        // Every occurrence of each signature is tried, stepping 4 bytes past it. A match also
        // needs the stored name to be exactly `name`.
        for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 4)) {
            if (bytes.compare(at + name_at, number(at + length_at), name) == 0 && number(at + length_at) == name.size()) {
                put(at + size_at, declared);
                ++patched;
            }
        }
    }
    // Exactly one local header and one central-directory entry must be patched. Any other count
    // means the name was not found or appeared more often.
    ASSERT_EQ(patched, 2) << zip;
    write_file(zip, bytes);
}

// A picked zip is not signed: the data of an entry stops at the size it
// declares, whatever its compressed stream holds.
TEST_F(Unpack, AnEntryStopsAtItsDeclaredSize)
{
    const std::string ours = "could not unpack big.pak (it holds more than the zip says)";
    // ok says whether the unpack must succeed. When it fails, the error must start with "could not
    // unpack big.pak (".
    struct Case {
        const char* name;
        std::uint32_t actual;
        std::uint32_t declared;
        bool ok;
        // Empty: the reader may see the last few bytes too many first.
        std::string error;
    };
    // The 1 MiB entry declared one byte short must fail, though its exact message is left open.
    const Case cases[] = {
        {"as declared", 1 << 20, 1 << 20, true, ""},
        {"one byte more", 1 << 20, (1 << 20) - 1, false, ""},
        {"a megabyte declared as nothing", 1 << 20, 0, false, ours},
        {"64 MiB declared as 1 KiB", 64 << 20, 1 << 10, false, ours},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Everything is rebuilt per case, because zip adds to an archive that already exists.
        fs::remove_all(root_ / "src");
        fs::remove_all(staging_);
        fs::remove(root_ / "p.zip");
        write_file(root_ / "src" / "small.txt", "small");
        // Zeros keep even the 64 MiB entry small inside the zip.
        write_file(root_ / "src" / "big.pak", std::string(c.actual, '\0'));
        make_with(root_ / "src", {"zip", "-q", (root_ / "p.zip").string(), "small.txt", "big.pak"});
        declare_size(root_ / "p.zip", "big.pak", c.declared);

        std::string error;
        EXPECT_EQ(unpack(root_ / "p.zip", error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(fs::file_size(staging_ / "big.pak"), c.actual);
        } else {
            EXPECT_EQ(error.rfind("could not unpack big.pak (", 0), 0u) << error;
            if (!c.error.empty()) {
                EXPECT_EQ(error, c.error);
            }
            // No more than the declared size may reach the disk.
            EXPECT_LE(fs::file_size(staging_ / "big.pak"), c.declared);
        }
    }
}

// The room the zip declares is looked for before anything is unpacked.
TEST_F(Unpack, NoRoomForWhatTheZipDeclaresUnpacksNothing)
{
    const fs::path source = root_ / "src";
    write_file(source / "small.txt", "small");
    write_file(source / "big.pak", std::string(1 << 20, 'b'));
    make_with(source, {"zip", "-q", (root_ / "p.zip").string(), "small.txt", "big.pak"});
    // Created so fs::space has a folder to measure.
    fs::create_directories(staging_);
    // free_space_margin hands out a reference that is assigned here. It is restored right after
    // the call, before any EXPECT, so a failure does not leak a margin into later tests.
    const std::uint64_t kept = orvex::free_space_margin();
    struct Case {
        const char* name;
        std::uint64_t margin;
        bool ok;
    };
    // Far past what the drive may gain meanwhile.
    const std::uint64_t past_the_drive = fs::space(staging_).available + (std::uint64_t{1} << 30);
    // UINT64_MAX added to the unpacked size would wrap around, so the room check must still refuse
    // it rather than see a small sum.
    const Case cases[] = {
        {"room", 0, true},
        {"a margin past the drive", past_the_drive, false},
        {"a margin that adds up past any number", UINT64_MAX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(staging_);
        orvex::free_space_margin() = c.margin;
        std::string error;
        const bool ok = unpack(root_ / "p.zip", error);
        orvex::free_space_margin() = kept;
        EXPECT_EQ(ok, c.ok) << error;
        if (!c.ok) {
            // The message names staging's parent and the unpacked size. Here 1 MiB plus 5 bytes is
            // shown as 1.0 MB.
            EXPECT_EQ(error.rfind("there is not room for it in " + staging_.parent_path().string() +
                                      " (it unpacks to 1.0 MB, and ", 0),
                      0u)
                << error;
            // The check comes before any entry, so staging holds at most the marker.
            EXPECT_TRUE(staged().empty()) << staged().size() << " files unpacked";
        }
    }
}

// A disk that fills: the unpacking runs in a child whose files may not grow
// past 64 KiB.
TEST_F(Unpack, AFullDiskFailsTheEntry)
{
    const fs::path source = root_ / "src";
    write_file(source / "small.txt", "small");
    write_file(source / "big.pak", std::string(200000, 'b'));
    make_with(source, {"zip", "-q", (root_ / "p.zip").string(), "small.txt", "big.pak"});
    int pipe_fds[2] = {-1, -1};
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // In the child only: with SIGXFSZ ignored, a write past the limit fails with an error instead
    // of killing the process. That lets unpack_into report the failure through the pipe.
    if (child == 0) {
        close(pipe_fds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {65536, 65536};
        // The 200000-byte big.pak cannot fit under the 65536-byte cap, while small.txt can.
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        sdlfe::games::unpack_into((root_ / "p.zip").string(), staging_, {}, &error);
        (void)!write(pipe_fds[1], error.data(), error.size());
        // _exit leaves out the test framework's and static destructors in the child.
        _exit(0);
    }
    // The parent closes its write end so that read returns 0 once the child exits.
    close(pipe_fds[1]);
    std::string error;
    char buffer[512];
    ssize_t got = 0;
    while ((got = read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
        error.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Only the entry is named, with no reason in brackets.
    EXPECT_EQ(error, "could not unpack big.pak");
}

class AppImage : public Unpack {
protected:
    // A script standing in for an AppImage: its extractor runs `body`.
    fs::path stand_in(const std::string& name, const std::string& body)
    {
        const fs::path file = root_ / name;
        // The script exits 9 unless its first argument is --appimage-extract, so the launcher must
        // pass that flag. The squashfs-root it makes is what ends up in staging.
        write_file(file, "#!/bin/sh\n[ \"$1\" = --appimage-extract ] || exit 9\n" + body);
        // Replaces the mode with owner read, write and run, so the script can be executed.
        fs::permissions(file, fs::perms::owner_all);
        return file;
    }
};

TEST_F(AppImage, ItsExtractorMakesSquashfsRoot)
{
    // The upper-case .APPIMAGE extension is still taken as an AppImage.
    const fs::path package = stand_in("Game-x86_64.APPIMAGE",
                                      "mkdir -p squashfs-root/usr/bin\necho game > squashfs-root/usr/bin/kv3\n");
    std::string error;
    ASSERT_TRUE(unpack(package, error)) << error;
    EXPECT_EQ(staged(), (Tree{{"squashfs-root", "folder"},
                              {"squashfs-root/usr", "folder"},
                              {"squashfs-root/usr/bin", "folder"},
                              {"squashfs-root/usr/bin/kv3", "file:game\n"}}))
        << describe(staged());
}

TEST_F(AppImage, AFailingExtractorIsLogged)
{
    const fs::path package = stand_in("bad.AppImage", "echo 'no room here'\necho 'second line' >&2\nexit 1\n");
    std::string error;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(unpack(package, error));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(error, "the AppImage could not be unpacked");
    // Both the stdout and the stderr lines of the extractor must appear in the log after "said:".
    EXPECT_NE(log.find("kv3: launcher: games: --appimage-extract said: no room here\nsecond line\n"),
              std::string::npos)
        << log;
    // Staging must hold no package.AppImage after the failure.
    EXPECT_FALSE(fs::exists(staging_ / "package.AppImage"));
}

// The cancel comes once the extractor runs; it would hang for an hour, and
// its own time is ten minutes, so ending at all shows it was stopped.
TEST_F(AppImage, CancelStopsAHangingExtractor)
{
    const fs::path started = root_ / "started";
    // With exec, sleep becomes the extractor's own process, so stopping that process ends the
    // sleep.
    const fs::path package = stand_in("hang.AppImage", "touch '" + started.string() + "'\nexec sleep 3600\n");
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    // Progress is reported at 0 while the extractor runs, and the cancel comes at the first report
    // after the script has touched started.
    EXPECT_FALSE(unpack(package, error, [&](double fraction, const std::string& text) {
        EXPECT_EQ(fraction, 0.0);
        EXPECT_EQ(text, "Unpacking");
        return !fs::exists(started);
    }));
    EXPECT_EQ(error, "canceled");
    EXPECT_TRUE(fs::exists(started));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120)) << "only a hang takes this long";
    EXPECT_FALSE(fs::exists(staging_ / "package.AppImage"));
}

// A marked leftover is cleared and replaced; an unmarked folder is refused and left as it is.
TEST_F(Unpack, UnpackPackageClearsOnlyAMarkedLeftover)
{
    const fs::path source = root_ / "src";
    write_file(source / "kv3", "program");
    make_with(source, {"zip", "-q", (root_ / "p.zip").string(), "kv3"});
    write_file(staging_ / sdlfe::games::staging_marker, "x");
    write_file(staging_ / "stale.bin", "stale");
    std::string error;
    // stale.bin is gone afterwards, since the marked folder was cleared first.
    ASSERT_TRUE(sdlfe::games::unpack_package((root_ / "p.zip").string(), staging_.string(), &error)) << error;
    EXPECT_EQ(staged(), (Tree{{"kv3", "file:program"}}));
    // The successful unpack wrote its marker. Removing it makes staging look foreign to the second
    // call.
    fs::remove(staging_ / sdlfe::games::staging_marker);
    EXPECT_FALSE(sdlfe::games::unpack_package((root_ / "p.zip").string(), staging_.string(), &error));
    EXPECT_EQ(error, staging_.string() + " is in the way and is not the launcher's: move it and try again");
    EXPECT_EQ(read_file(staging_ / "kv3"), "program");
}

} // namespace
