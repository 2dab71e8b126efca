/*
 * Tests the launcher's program-file helpers by building real files in temporary folders and
 * comparing each helper's result with a table of cases. The helpers under test scan a binary for a
 * version stamp, cut a program's output to one line, map a game index to a kit key, and locate a
 * game's program in an unpacked release. Others check a picked package against a signed
 * SHA256SUMS, remove a stray portable marker, set execute bits and judge whether a path lies
 * inside the running AppImage. The ProgramFiles fixture publishes the built-in games table before
 * each test, so program and game names come from a known catalog. The PickedFile fixture clears
 * key changes and trusts one test key, then clears again in TearDown so no later test inherits
 * that key.
 */
#include "games/programs/program_files.h"

#include "net/keys/trusted_keys.h"
#include "orvex/checks/sha256.h"
#include "orvex/originals/shared_original.h"
#include "tests/support/folder_fixture.h"
#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_game.h"
#include "tests/support/test_key.h"
#include "upgrades/run_games.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The marker is 20 bytes: "KV3-PROGRAM" is 11 and "-VERSION:" is 9, which is why the near-miss
// cases below use a 19-byte prefix and an 18-byte middle.
const std::string marker = std::string("KV3-PROGRAM") + "-VERSION:";

// A stamp is marker, value, then one NUL that ends the value; stamped("v2") is 23 bytes.
std::string stamped(const std::string& value) { return marker + value + std::string(1, '\0'); }

// The cases pin the scan's rules. The value between marker and NUL must be 1 to 63 bytes of
// printable ASCII with no blank, control byte or 0x7f, and a rejected candidate is skipped while
// the scan goes on. For marker + 50 'a' + stamped("v4"), the first value runs 70 bytes to the NUL,
// so it is too long and the inner marker yields "v4".
TEST(ProgramStamp, FirstValidStampOfTheFile)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::string stamp;
    };
    const Case cases[] = {
        {"a stamp amid other bytes", "\x7f" "ELF junk" + stamped("v1.0.3") + "more", "v1.0.3"},
        {"a stamp at the very start", stamped("v1.0.3") + "rest", "v1.0.3"},
        {"a stamp whose NUL ends the file", "head" + stamped("v1.0.3"), "v1.0.3"},
        {"63 bytes are a stamp", stamped(std::string(63, 'a')), std::string(63, 'a')},
        {"64 bytes are not", stamped(std::string(64, 'a')), ""},
        {"a too long one is skipped for the next one", stamped(std::string(64, 'a')) + stamped("v2"), "v2"},
        {"a blank is skipped for the next one", stamped("v1 0") + stamped("qm-v2.0.1"), "qm-v2.0.1"},
        {"a control byte is skipped for the next one", stamped("v1\x01") + stamped("v2"), "v2"},
        {"a byte above 0x7e is skipped for the next one", stamped("v1\x7f") + stamped("v2"), "v2"},
        {"an empty value is skipped", stamped("") + stamped("v3"), "v3"},
        {"a marker inside a too long value", marker + std::string(50, 'a') + stamped("v4"), "v4"},
        {"a marker cut short before a whole one", marker.substr(0, 19) + stamped("v5"), "v5"},
        {"first and last byte without the middle", "K" + std::string(18, '-') + ":v0" + '\0' + stamped("v6"),
         "v6"},
        {"a doubled first byte", "K" + stamped("v7"), "v7"},
        {"only the first valid one counts", stamped("v8") + stamped("v9"), "v8"},
        {"no NUL after the value", marker + "v1.0.3", ""},
        {"a marker that ends the file", "head" + marker, ""},
        {"a marker cut short at the end", "head" + marker.substr(0, 12), ""},
        {"no marker", std::string("v1.0.3") + '\0', ""},
        {"an empty file", "", ""},
    };
    // One file path is rewritten for every case, so no case sees another's bytes.
    kv3test::TempFolder folder;
    for (const Case& c : cases) {
        const auto file = folder.path() / "program";
        kv3test::write_file(file, c.bytes);
        // The stamp is returned as a string, with "" meaning no valid stamp was found.
        EXPECT_EQ(sdlfe::games::program_stamp(file.string()), c.stamp) << c.what;
    }
}

TEST(ProgramStamp, StampAcrossAReadBlockBoundaryIsFound)
{
    // Blocks are read at multiples of their size: the stamp (and a rejected
    // one before it) is put across each place a boundary may fall, cut after
    // every one of its bytes.
    kv3test::TempFolder folder;
    const auto file = folder.path() / "big-program";
    const std::string good = stamped("v1.2.3");
    const std::string bad = stamped("v1 2");
    // The boundaries are 128 KiB, 256 KiB and 1 MiB, written as shifts.
    for (const std::size_t boundary : {std::size_t{128} << 10, std::size_t{256} << 10, std::size_t{1} << 20}) {
        // A cut of 0 starts the 27-byte stamp exactly at the boundary, and a cut of good.size()
        // ends its NUL exactly there; every split in between is tried too.
        for (std::size_t cut = 0; cut <= good.size(); ++cut) {
            std::string bytes(boundary - cut, 'x');
            bytes += good;
            // The trailing filler keeps the boundary away from the end of the file, so a read that
            // stops at end of file cannot hide a split stamp.
            bytes += std::string(5000, 'y');
            kv3test::write_file(file, bytes);
            EXPECT_EQ(sdlfe::games::program_stamp(file.string()), "v1.2.3") << boundary << " less " << cut;
        }
        // The rejected 25-byte stamp is split after 1, 10, 24 and 25 bytes, so the scan must
        // resume past a rejection that straddles a block and still find the good stamp right after
        // it.
        for (const std::size_t cut : {std::size_t{1}, std::size_t{10}, bad.size() - 1, bad.size()}) {
            std::string bytes(boundary - cut, 'x');
            bytes += bad + good;
            kv3test::write_file(file, bytes);
            EXPECT_EQ(sdlfe::games::program_stamp(file.string()), "v1.2.3") << "after a bad one, " << boundary
                                                                             << " less " << cut;
        }
    }
}

TEST(ProgramStamp, MissingFileHasNone)
{
    kv3test::TempFolder folder;
    // A file that does not exist gives an empty stamp rather than an error.
    EXPECT_EQ(sdlfe::games::program_stamp((folder.path() / "none").string()), "");
}

// Only the text before the first CR or LF counts, and an empty first line reads "nothing printed".
// Up to 160 bytes are kept whole; 200 'a' become the first 160 followed by "...".
TEST(FirstOutputLine, ForMessages)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "nothing printed"},
        {"\nsecond", "nothing printed"},
        {"\r\nsecond", "nothing printed"},
        {"one\rtwo", "one"},
        {"one\ntwo", "one"},
        {std::string(160, 'a') + "\nb", std::string(160, 'a')},
        {std::string(200, 'a'), std::string(160, 'a') + "..."},
    };
    for (const auto& [output, line] : cases) {
        EXPECT_EQ(sdlfe::games::first_output_line(output), line) << output;
    }
}

// Places 0 to 4 have keys; any other index, up to ~0u, gets an empty key instead of reading past
// the known games.
TEST(KitKey, ByTheGamesPlace)
{
    const std::vector<std::pair<unsigned, std::string>> cases = {
        {0, "korv3"}, {1, "korv3-qm"}, {2, "korv1-rewoven"}, {3, "korv1"}, {4, "ostrand"}, {5, ""}, {9, ""},
        {~0u, ""},
    };
    for (const auto& [game, key] : cases) {
        // Wrapping the result in std::string makes EXPECT_EQ compare text rather than pointers.
        EXPECT_EQ(std::string(sdlfe::games::kit_key(game)), key) << game;
    }
}

namespace fs = std::filesystem;
using test_support::FolderTest;

// The program's name comes from the games table, which another test of the
// process may have changed: the built-in catalog names it here.
class ProgramFiles : public FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        // An assertion in SetUp stops the test before any case runs if the catalog cannot be
        // published.
        ASSERT_TRUE(kv3test::publish_builtin_games());
    }
};

// The search order is the folder itself, then usr/bin, then squashfs-root/usr/bin, then
// Korvath.app/Contents/MacOS, and the first match wins. The bundle name is compared
// case-sensitively, and a folder carrying the program's name is not taken for it.
TEST_F(ProgramFiles, TheProgramIsFoundInItsPlacesInOrder)
{
    // The program name comes from game 0's row of the published table, not from a literal.
    const std::string p = upgrades::update::game_row(0).program;
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::string found;  // relative to the folder; "" none
    };
    const Case cases[] = {
        {"plain folder first", {p, "usr/bin/" + p, "squashfs-root/usr/bin/" + p}, p},
        {"an extracted AppImage's tree", {"usr/bin/" + p, "squashfs-root/usr/bin/" + p}, "usr/bin/" + p},
        {"squashfs-root", {"squashfs-root/usr/bin/" + p, "Korvath.app/Contents/MacOS/" + p}, "squashfs-root/usr/bin/" + p},
        {"an app bundle", {"Korvath.app/Contents/MacOS/" + p}, "Korvath.app/Contents/MacOS/" + p},
        {"a bundle written in capitals is not one", {"Korvath.APP/Contents/MacOS/" + p}, ""},
        {"a folder under the program's name is not it", {p + "/file"}, ""},
        {"another program", {"other"}, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a fresh subfolder, so files from earlier cases cannot satisfy a later
        // search.
        const std::string folder = path("case" + std::to_string(n++));
        fs::create_directories(folder);
        for (const std::string& file : c.files) {
            // write takes paths relative to the fixture's folder, hence the subfolder's bare name
            // in front of each file.
            write(fs::path(folder).filename().string() + "/" + file, "x");
        }
        // A found program is returned as the given folder, a slash and its relative place.
        EXPECT_EQ(sdlfe::games::find_program(folder, 0), c.found.empty() ? "" : folder + "/" + c.found) << c.what;
    }
    write("file", "x");
    // A regular file, a missing path and an empty string given as the folder all find nothing.
    EXPECT_EQ(sdlfe::games::find_program(path("file"), 0), "");
    EXPECT_EQ(sdlfe::games::find_program(path("missing"), 0), "");
    EXPECT_EQ(sdlfe::games::find_program("", 0), "");
}

// The SHA256SUMS beside a picked file comes from whoever handed the file
// over: a match counts only when the list carries the release's signature.
class PickedFile : public FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        // Clearing first means the trusted key list holds only this test's key, whatever an
        // earlier test added.
        upgrades::update::clear_key_changes();
        upgrades::update::add_keys({trusted.public_hex()});
    }
    void TearDown() override
    {
        upgrades::update::clear_key_changes();
        FolderTest::TearDown();
    }
    kv3test::TestKey trusted;
    kv3test::TestKey stranger;
};

// State 0 means checked and matching, 1 means it can't be checked, and 2 means damaged. The words
// are the exact text shown for each state.
TEST_F(PickedFile, StatesAndWords)
{
    const std::string package = "kv3-linux.tar.xz";
    const std::string data = "the package";
    const std::string digest = orvex::sha256_hex(data.data(), data.size());
    const std::string other = std::string(64, 'a');
    const std::string damaged = "That file arrived damaged, or is not this release's file. Nothing was installed.";
    // garbage writes a .sig file that holds no signature, while none writes no .sig at all.
    enum class Sig { trusted, stranger, none, garbage };
    struct Case {
        const char* what;
        std::optional<std::string> sums;  // no SHA256SUMS when empty
        Sig sig;
        int state;
        std::string words;
    };
    const Case cases[] = {
        {"signed match", digest + "  " + package + "\n", Sig::trusted, 0, package + " checked: it is the release's file."},
        {"signed mismatch", other + "  " + package + "\n", Sig::trusted, 2, damaged},
        {"unsigned match", digest + "  " + package + "\n", Sig::none, 1,
         "It can't be checked: its SHA256SUMS is not signed. Put the SHA256SUMS.sig file from the same release page "
         "beside it."},
        {"another key's signature", digest + "  " + package + "\n", Sig::stranger, 1,
         "It can't be checked: its SHA256SUMS is not signed by the games' makers."},
        {"a signature file without a signature", digest + "  " + package + "\n", Sig::garbage, 1,
         "It can't be checked: its SHA256SUMS is not signed by the games' makers."},
        {"no line for the file", digest + "  other.zip\n", Sig::trusted, 1,
         "It is not a file of this release, so it can't be checked."},
        {"no SHA256SUMS", std::nullopt, Sig::none, 1,
         "It can't be checked: put the SHA256SUMS file from the same release page beside it."},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string folder = "case" + std::to_string(n++);
        write(folder + "/" + package, data);
        if (c.sums) {
            write(folder + "/SHA256SUMS", *c.sums);
            // A signature is written only when a SHA256SUMS exists, and it signs that exact text.
            if (c.sig == Sig::trusted || c.sig == Sig::stranger) {
                write(folder + "/SHA256SUMS.sig", (c.sig == Sig::trusted ? trusted : stranger).sign(*c.sums) + "\n");
            } else if (c.sig == Sig::garbage) {
                write(folder + "/SHA256SUMS.sig", "not a signature\n");
            }
        }
        const sdlfe::games::FileCheck check = sdlfe::games::check_picked_file(path(folder + "/" + package));
        EXPECT_EQ(check.state, c.state) << c.what;
        EXPECT_EQ(check.words, c.words) << c.what;
        // The file's own digest is reported in every case, even when it can't be checked or does
        // not match.
        EXPECT_EQ(check.sha256, digest) << c.what;
    }
}

// A SHA256SUMS beside a picked file is read only within the bound of small
// files: a huge one (or one that cannot be read) is not taken for a list.
TEST_F(PickedFile, AListPastTheBoundOrUnreadableIsNotRead)
{
    const std::string data = "the package";
    const std::string line = orvex::sha256_hex(data.data(), data.size()) + "  pkg.zip\n";
    const std::string too_large = "It can't be checked: the SHA256SUMS beside it is too large to be a release's list.";
    struct Case {
        const char* what;
        std::uintmax_t size;  // the list's size: its line, then filler lines
        bool sparse;          // made by growing the file, not by writing it
        int state;
        std::string words;
    };
    // The size bound for reading a small text file; the list is tested at it and one byte past it.
    const std::uintmax_t most = orvex::kMostFileTextBytes;
    const Case cases[] = {
        {"a line", line.size(), false, 0, "pkg.zip checked: it is the release's file."},
        {"up to the bound", most, false, 0, "pkg.zip checked: it is the release's file."},
        {"a byte past the bound", most + 1, false, 1, too_large},
        {"3 GiB", std::uintmax_t{3} << 30, true, 1, too_large},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string folder = "large" + std::to_string(n++);
        write(folder + "/pkg.zip", data);
        std::string sums = line;
        if (!c.sparse) {
            while (sums.size() < c.size) {
                // Filler lines are at most 64 bytes ('#' runs plus a newline), so the list lands
                // exactly on c.size; with 10 bytes left, nine '#' and a newline are added.
                sums += std::string(std::min<std::uintmax_t>(c.size - sums.size(), 64) - 1, '#') + "\n";
            }
            ASSERT_EQ(sums.size(), c.size);
        }
        write(folder + "/SHA256SUMS", sums);
        // In the sparse case this signs only the single line, before the file is grown.
        write(folder + "/SHA256SUMS.sig", trusted.sign(sums) + "\n");
        if (c.sparse) {
            // resize_file extends the list with zero bytes without writing 3 GiB, so the size
            // check must come before any read of the content.
            fs::resize_file(path(folder + "/SHA256SUMS"), c.size);
        }
        // Stdout is captured because check_picked_file logs there when it rejects a list as too
        // large.
        testing::internal::CaptureStdout();
        const sdlfe::games::FileCheck check = sdlfe::games::check_picked_file(path(folder + "/pkg.zip"));
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(check.state, c.state) << c.what;
        EXPECT_EQ(check.words, c.words) << c.what;
        // Every state-1 case here is a too-large list, so each one must log that line.
        if (c.state == 1) {
            EXPECT_EQ(log, "kv3: launcher: games: pkg.zip: its SHA256SUMS is larger than a release's list can be\n");
        }
    }

    // One this user cannot read is neither a list nor an empty one.
    write("locked/pkg.zip", data);
    write("locked/SHA256SUMS", line);
    // The list and signature are valid, so only the missing read permission can make the check
    // fail.
    write("locked/SHA256SUMS.sig", trusted.sign(line) + "\n");
    ::chmod(path("locked").c_str(), 0755);
    ::chmod(path("locked/SHA256SUMS").c_str(), 0);
    const std::string words = "It can't be checked: the SHA256SUMS beside it can't be read.";
    // A process with root rights can read a mode-0 file anyway, so the check runs through
    // run_unprivileged. The lambda returns 0 only when it sees state 1 with the unreadable words.
    EXPECT_EQ(test_support::run_unprivileged([&] {
                  const sdlfe::games::FileCheck check = sdlfe::games::check_picked_file(path("locked/pkg.zip"));
                  return check.state == 1 && check.words == words ? 0 : 1;
              }),
              0);
}

TEST_F(PickedFile, AnUppercaseLineMatchesAndAnUnreadableFileDoesNot)
{
    const std::string data = "the package";
    std::string upper = orvex::sha256_hex(data.data(), data.size());
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // An upper-case digest with the " *name" binary-mode form must still match the file.
    const std::string sums = upper + " *pkg.zip\n";
    write("up/pkg.zip", data);
    write("up/SHA256SUMS", sums);
    write("up/SHA256SUMS.sig", trusted.sign(sums));
    EXPECT_EQ(sdlfe::games::check_picked_file(path("up/pkg.zip")).state, 0);
    // A folder under the file's name cannot be read: it is not the file.
    fs::create_directories(path("up/dir.zip"));
    const std::string dir_sums = upper + "  dir.zip\n";
    write("dir/SHA256SUMS", dir_sums);
    write("dir/SHA256SUMS.sig", trusted.sign(dir_sums));
    // dir/dir.zip is listed and signed, but it is a folder, so it cannot be hashed.
    fs::create_directories(path("dir/dir.zip"));
    const sdlfe::games::FileCheck check = sdlfe::games::check_picked_file(path("dir/dir.zip"));
    // An unreadable picked file counts as damaged (state 2) with an empty digest, not as "can't be
    // checked".
    EXPECT_EQ(check.state, 2);
    EXPECT_EQ(check.sha256, "");
    EXPECT_EQ(check.words, "That file arrived damaged, or is not this release's file. Nothing was installed.");
}

// A release may ship portable.txt on purpose (its own list names it);
// otherwise a stray one beside the new program is removed, unless the
// launcher itself runs portable.
TEST_F(ProgramFiles, APortableMarkerStaysOnlyWhenThePackageListsIt)
{
    const std::string digest(64, 'a');
    struct Case {
        const char* what;
        std::string program;  // relative to the staged copy
        std::string list;     // the package's own rewrought-files.sha256; "" none
        bool kept;
    };
    const Case cases[] = {
        {"stray", "kv3", "", false},
        {"listed", "kv3", digest + "  kv3\n" + digest + "  portable.txt\n", true},
        {"listed in the AppImage tree", "usr/bin/kv3", digest + "  usr/bin/portable.txt\n", true},
        {"listed elsewhere only", "usr/bin/kv3", digest + "  portable.txt\n", false},
        {"a list that does not parse", "kv3", "portable.txt\n", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string staged = "staged" + std::to_string(n++);
        write(staged + "/" + c.program, "x");
        // The marker goes in the program's own folder, so for usr/bin/kv3 it is
        // usr/bin/portable.txt.
        write(staged + "/" + fs::path(c.program).parent_path().string() + "/portable.txt", "");
        if (!c.list.empty()) {
            write(staged + "/rewrought-files.sha256", c.list);
        }
        const fs::path marker = fs::path(path(staged + "/" + c.program)).parent_path() / "portable.txt";
        // List entries are relative to the staged root, so an entry for portable.txt at the root
        // does not keep usr/bin/portable.txt.
        sdlfe::games::drop_portable_marker(path(staged + "/" + c.program), path(staged));
        EXPECT_EQ(fs::exists(marker), c.kept) << c.what;
    }
    // No marker: nothing to do, nothing fails.
    write("bare/kv3", "x");
    // A program with no marker beside it must be left as it is.
    sdlfe::games::drop_portable_marker(path("bare/kv3"), path("bare"));
    EXPECT_TRUE(fs::exists(path("bare/kv3")));
}

TEST_F(ProgramFiles, MadeExecutableForEveryone)
{
    write("kv3", "x");
    ::chmod(path("kv3").c_str(), 0640);
    // Execute bits are added for owner, group and others: 0640 | 0111 gives 0751.
    sdlfe::games::make_executable(path("kv3"));
    struct stat after {};
    ASSERT_EQ(::stat(path("kv3").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0751u);
    // An empty path and a missing file must return without failing the test.
    sdlfe::games::make_executable("");
    sdlfe::games::make_executable(path("missing"));
}

// Without APPIMAGE nothing is inside. With APPIMAGE but an unset or empty APPDIR, every path is
// inside. Otherwise the test is a plain string prefix, so /tmp/.mount_xy counts as inside
// /tmp/.mount_x.
TEST(OwnAppImage, APlainPrefixOfAppdir)
{
    using Value = std::optional<std::string>;
    struct Case {
        Value appimage;
        Value appdir;
        const char* path;
        bool inside;
    };
    const Case cases[] = {
        {{}, "/tmp/.mount_x", "/tmp/.mount_x/usr/bin/kv3", false},
        {"/a/L.AppImage", {}, "/anything", true},
        {"/a/L.AppImage", "", "/anything", true},
        {"/a/L.AppImage", "/tmp/.mount_x", "/tmp/.mount_x/usr/bin/kv3", true},
        {"/a/L.AppImage", "/tmp/.mount_x", "/tmp/.mount_xy/kv3", true},  // no separator needed
        {"/a/L.AppImage", "/tmp/.mount_x", "/home/p/kv3", false},
    };
    for (const Case& c : cases) {
        // An empty optional stands for a variable that is not set, which is distinct from one set
        // to "".
        kv3test::EnvVar appimage("APPIMAGE", c.appimage);
        kv3test::EnvVar appdir("APPDIR", c.appdir);
        EXPECT_EQ(sdlfe::games::inside_own_appimage(c.path), c.inside) << c.path;
    }
}

TEST(GamesTexts, SuffixHostAndCase)
{
    // ends_with is case-sensitive, holds for an empty suffix and fails when the suffix is longer
    // than the text.
    EXPECT_TRUE(sdlfe::games::ends_with("kv3.AppImage", ".AppImage"));
    EXPECT_TRUE(sdlfe::games::ends_with("x", ""));
    EXPECT_FALSE(sdlfe::games::ends_with("kv3.appimage", ".AppImage"));
    EXPECT_FALSE(sdlfe::games::ends_with("e", ".exe"));
    const std::vector<std::pair<std::string, std::string>> hosts = {
        {"https://example.org/a/b", "example.org"},
        {"http://127.0.0.1:8080", "127.0.0.1:8080"},
        {"example.org/a", "example.org"},
        {"example.org", "example.org"},
        {"", ""},
    };
    // url_host drops the scheme and path but keeps a port, and it takes an address without a
    // scheme as starting with the host.
    for (const auto& [address, host] : hosts) {
        EXPECT_EQ(sdlfe::games::url_host(address), host) << address;
    }
    EXPECT_EQ(sdlfe::games::lower_case("Korvath.APP"), "korvath.app");
    // game_name reads the same published games table as game_row, so their names must agree.
    EXPECT_EQ(sdlfe::games::game_name(0), upgrades::update::game_row(0).name);
}

} // namespace
