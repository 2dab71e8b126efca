/*
 * Checks the needs module, which keeps a per-folder users record of game keys and installs files
 * made by a caller-supplied fill function into an install folder, with records beside them. The
 * users-record tests cover lenient reading, rewriting only when a key is new, and refusing keys
 * that would not read back. The install tests follow install_needed_files from choosing a base
 * (the game's folder in the family folder, else a fallback under the record folder), through the
 * fill, to the records written next to the files. They also check what is left behind when the
 * target is taken, the fill fails, or another setup fills the target meanwhile. Some steps go
 * through run_unprivileged so that folder permission modes take effect.
 */
#include "orvex/originals/needs.h"

#include "orvex/originals/game_folder_mark.h"
#include "orvex/checks/manifest.h"
#include "orvex/originals/need_claim.h"
#include "orvex/originals/shared_original.h"
#include "tests/orvex/originals/needs_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;
using Keys = std::vector<std::string>;

// Expected first line of every record the code writes or tidies; comparisons are byte for byte, so
// this text must match what add_to_users_record emits exactly.
const std::string header =
    "# The games that rely on these files besides their own (orvex/needs.h): an uninstall names them.\n";
// Sixty-four hex characters, shaped like a SHA-256 digest; passed as the source digest and
// expected back unchanged from source_record_sha256.
const std::string sha = std::string(64, 'a');

// Bare alias of the fixture; path, write, read, files_under, family, record_folder, record_root
// and fill_with all come from NeedsTest.
class Needs : public test_support::NeedsTest {};

// A record reads as its keys in order of first appearance: lines starting with '#' and blank or
// all-space lines are skipped, repeats are dropped, and trailing spaces and CRs are stripped.
// Leading blanks stay part of the key.
TEST_F(Needs, UsersRecordsReadLeniently)
{
    // Each case pairs a record text with the keys expected back from it.
    struct Case {
        const char* what;
        std::string text;
        Keys keys;
    };
    // Traced example: "kv3\n# x\n\n   \nqm\nkv3\n#kv1\n" gives kv3, qm. "# x" and "#kv1" are
    // comments, the empty and all-space lines are skipped, and the second kv3 is a repeat.
    const Case cases[] = {
        {"empty", "", {}},
        {"as written", header + "kv3\nqm\n", {"kv3", "qm"}},
        {"last line without a line feed", "kv3\nqm", {"kv3", "qm"}},
        {"CR LF and trailing spaces", "kv3\r\nqm  \r\nosr \r \r\n", {"kv3", "qm", "osr"}},
        {"leading blanks name another key", "  kv3\nkv3\n\tkv3\n", {"  kv3", "kv3", "\tkv3"}},
        {"repeats, comments and blank lines", "kv3\n# x\n\n   \nqm\nkv3\n#kv1\n", {"kv3", "qm"}},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same record, so no case sees text left by an earlier one.
        write("record/rewrought-users.txt", c.text);
        EXPECT_EQ(orvex::read_users_record(path("record")), c.keys) << c.what;
    }
    // A folder with no record reads as no users rather than as a failure.
    EXPECT_EQ(orvex::read_users_record(path("nowhere")), Keys{});
}

// Adding a key already listed returns true without writing. A new key rewrites the whole record
// from the parsed keys: the header, then each key on its own LF-ended line.
TEST_F(Needs, AddingAKeyWritesTheWholeRecordOnlyWhenItIsNew)
{
    // The sentinel shows that successful calls never write to error.
    std::string error = "untouched";
    fs::create_directories(path("a"));
    // With no record yet, the first key creates one holding the header and that key.
    ASSERT_TRUE(orvex::add_to_users_record(path("a"), "kv1", error));
    EXPECT_EQ(read(path("a/rewrought-users.txt")), header + "kv1\n");

    // A listed key changes no byte, however untidy the record.
    const std::string untidy = "# mine\r\n\r\nkv1  \r\nqm\nqm\n";
    // Untidy on purpose: its own comment line, CRLF endings, a blank line, trailing spaces and a
    // repeated qm.
    write("a/rewrought-users.txt", untidy);
    ASSERT_TRUE(orvex::add_to_users_record(path("a"), "qm", error));
    EXPECT_EQ(read(path("a/rewrought-users.txt")), untidy);

    // A new key tidies it.
    ASSERT_TRUE(orvex::add_to_users_record(path("a"), "osr", error));
    // Tidied by adding osr: "# mine" and the blank line are gone, "kv1  \r" becomes kv1, the two
    // qm lines become one, osr goes last, and the standard header replaces the record's own
    // comment.
    EXPECT_EQ(read(path("a/rewrought-users.txt")), header + "kv1\nqm\nosr\n");
    EXPECT_EQ(error, "untouched");
    // The rewrite leaves no .part file beside the record.
    EXPECT_FALSE(fs::exists(path("a/rewrought-users.txt.part")));
}

// Each refused key would not survive a write and a read back: a line feed splits it, a trailing CR
// or space is stripped, a leading '#' makes a comment, an empty key is skipped, and control
// characters are refused. Refusal happens before any file is touched.
TEST_F(Needs, KeysThatCannotBeReadBackAreRefusedWritingNothing)
{
    fs::create_directories(path("a"));
    write("b/rewrought-users.txt", header + "kv1\n");
    // Two adjacent literals keep the NUL and the '3' apart, giving a 4-character key; written as
    // one literal, "\03" would be read as a single octal escape.
    const std::string keys[] = {"", "kv3\nforged", "kv3\r", std::string("kv\0" "3", 4), "#kv3", "kv3 ", "kv\x7f"};
    for (const std::string& key : keys) {
        std::string error;
        EXPECT_FALSE(orvex::add_to_users_record(path("a"), key, error)) << key;
        EXPECT_EQ(error, "that is not a game's key");
        EXPECT_FALSE(orvex::add_to_users_record(path("b"), key, error)) << key;
    }
    // No record was created in the empty folder for any refused key.
    EXPECT_TRUE(fs::is_empty(path("a")));
    // The existing record in b is left byte for byte as it was.
    EXPECT_EQ(files_under(path("b")), (Files{{"rewrought-users.txt", header + "kv1\n"}}));
}

TEST_F(Needs, ARecordThatCannotBeReadOrWrittenStaysAsItWas)
{
    // A record that cannot be read is not rewritten as an empty one.
    fs::create_directories(path("folder/rewrought-users.txt"));
    std::string error;
    EXPECT_FALSE(orvex::add_to_users_record(path("folder"), "kv3", error));
    EXPECT_EQ(error, "the users record could not be read");
    EXPECT_TRUE(fs::is_directory(path("folder/rewrought-users.txt")));

    // The folder "missing" was never made, and adding a key does not create it.
    EXPECT_FALSE(orvex::add_to_users_record(path("missing"), "kv3", error));
    EXPECT_EQ(error, "the users record could not be written");

    write("closed/rewrought-users.txt", header + "kv1\n");
    ::chmod(path("closed").c_str(), 0555);
    // The lambda reports success as 0, and the result is checked here.
    EXPECT_EQ(test_support::run_unprivileged([&] {
                  std::string message;
                  const bool added = orvex::add_to_users_record(path("closed"), "kv3", message);
                  return !added && message == "the users record could not be written" ? 0 : 1;
              }),
              0);
    ::chmod(path("closed").c_str(), 0755);
    // The failed write left the old record intact and added no other file.
    EXPECT_EQ(files_under(path("closed")), (Files{{"rewrought-users.txt", header + "kv1\n"}}));
}

// Missing folders, empty folders, and folders holding only the work names .orvex-stage,
// .orvex-old, .orvex-lock and .orvex-filling.txt have no entries. A near-miss name, a real file,
// or a path that is not a real directory (a file, a link to an empty folder, a broken link) has
// entries.
TEST_F(Needs, FolderHasEntriesLooksOneLevelWithoutFollowingTheLink)
{
    fs::create_directories(path("empty"));
    // The work folder's contents are not looked into, since only one level is read.
    fs::create_directories(path("work/.orvex-stage/x"));
    fs::create_directories(path("work/.orvex-old"));
    write("work/.orvex-lock", "");
    write("work/.orvex-filling.txt", "phase=clear\n");
    // .orvex-stagex is not a work name, so this folder counts as having entries.
    fs::create_directories(path("near/.orvex-stagex"));
    fs::create_directories(path("files/.orvex-old"));
    write("files/a", "");
    write("file", "x");
    // The link itself counts because it is not followed to the empty folder it names.
    fs::create_directory_symlink(path("empty"), path("link"));
    fs::create_symlink(path("nothing"), path("broken"));
    struct Case {
        const char* name;
        bool has;
    };
    const Case cases[] = {
        {"missing", false}, {"empty", false}, {"work", false}, {"near", true},
        {"files", true},    {"file", true},   {"link", true},  {"broken", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::folder_has_entries(path(c.name)), c.has) << c.name;
    }
}

// With no recorded root the default family() is used. A root recorded for "all" users is passed
// over unless the caller allows it, while a "user" root is always used. A root that cannot be made
// gives "" plus a reason, never the default.
TEST_F(Needs, TheFamilyFolderIsTheRecordedRootUnlessItIsEveryUsersOrCannotBeWritten)
{
    std::string error = "untouched";
    EXPECT_EQ(orvex::needs_family_folder(false, error), family());

    // record_root records "shared" as the root with the given scope.
    record_root(path("shared"), "all");
    EXPECT_EQ(orvex::needs_family_folder(false, error), family());
    EXPECT_EQ(orvex::needs_family_folder(true, error), path("shared"));
    record_root(path("mine"), "user");
    EXPECT_EQ(orvex::needs_family_folder(false, error), path("mine"));
    // The successful calls above left error as it was.
    EXPECT_EQ(error, "untouched");

    // A root that cannot be made gives no family folder, not the default.
    write("file", "x");
    // The root's parent is a plain file, so the root can never be created.
    record_root(path("file/root"), "user");
    EXPECT_EQ(orvex::needs_family_folder(false, error), "");
    EXPECT_EQ(error, path("file/root") + " can't be written");

    // Dropping the recorded root sends the lookup back to the home-based default, which has no
    // HOME to start from.
    fs::remove(path("data/Hexfall/hexfall-root.txt"));
    const kv3test::EnvVar no_home("HOME", std::nullopt);
    EXPECT_EQ(orvex::needs_family_folder(false, error), "");
    EXPECT_EQ(error, "no family folder can be named here");
}

// Exactly two candidates come back in fixed order: the family's game folder, then the fallback
// under the record folder. A slot that cannot be named holds "" instead of being dropped.
TEST_F(Needs, CandidatesAreAlwaysTwoAndTouchNothing)
{
    using Places = std::vector<std::string>;
    EXPECT_EQ(orvex::need_candidates("KV3", "kv3-files", false),
              (Places{family() + "/KV3/install", record_folder() + "/kv3-files/install"}));
    EXPECT_EQ(orvex::need_candidates("", "kv3-files", false), (Places{"", record_folder() + "/kv3-files/install"}));
    EXPECT_EQ(orvex::need_candidates("KV3", "", false), (Places{family() + "/KV3/install", ""}));
    {
        const kv3test::EnvVar no_home("HOME", std::nullopt);
        EXPECT_EQ(orvex::need_candidates("KV3", "kv3-files", false),
                  (Places{"", record_folder() + "/kv3-files/install"}));
    }
    // Naming candidates created neither base folder.
    EXPECT_FALSE(fs::exists(family()));
    EXPECT_FALSE(fs::exists(record_folder()));
}

// A successful install claims the game folder for kv3, puts the files in its install folder,
// records kv1 as a user and the given digest as the source, and writes a manifest. A second
// install into a finished folder is refused as another setup's work.
TEST_F(Needs, AnInstallPutsTheFilesInPlaceWithTheirRecords)
{
    const Files files = {{"a.dat", "alpha"}, {"sub/b.dat", "beta"}};
    const orvex::NeedsResult done =
        orvex::install_needed_files("KV3", "kv3", "kv3-files", false, "kv1", sha, "disc one", fill_with(files));
    ASSERT_TRUE(done.done) << done.message;
    EXPECT_FALSE(done.other_setup || done.cancelled);
    EXPECT_EQ(done.folder, family() + "/KV3/install");
    EXPECT_EQ(done.message, "");
    EXPECT_TRUE(orvex::is_game_folder_of(family() + "/KV3", "kv3"));
    EXPECT_EQ(orvex::read_users_record(done.folder), Keys{"kv1"});
    EXPECT_EQ(orvex::source_record_sha256(done.folder), sha);
    // The manifest lists the filled files alone.
    const std::string manifest = read(done.folder + "/rewrought-files.sha256");
    EXPECT_NE(manifest.find("a.dat\n"), std::string::npos);
    EXPECT_NE(manifest.find("sub/b.dat\n"), std::string::npos);
    EXPECT_EQ(manifest.find("rewrought-"), std::string::npos);
    // No install.part folder is left once the install is finished.
    EXPECT_FALSE(fs::exists(family() + "/KV3/install.part"));

    // A finished copy is never replaced, and no claim is made for it.
    const orvex::NeedsResult again =
        orvex::install_needed_files("KV3", "kv3", "kv3-files", false, "osr", "", "", fill_with({{"c", "x"}}));
    EXPECT_FALSE(again.done);
    EXPECT_TRUE(again.other_setup);
    EXPECT_EQ(again.message, done.folder + " holds files already");
    EXPECT_EQ(again.folder, "");
    EXPECT_EQ(orvex::read_users_record(done.folder), Keys{"kv1"});
    EXPECT_FALSE(fs::exists(family() + "/KV3/install.part"));
}

// An existing empty install folder, or one holding only work names, is filled. .orvex-old is
// removed and .orvex-lock kept. With an empty user key and digest, only the files and the manifest
// appear, with no users or source record.
TEST_F(Needs, AnEmptyTargetOrOneOfWorkNamesIsFilledAndRecordsFollowTheirInputs)
{
    const Files files = {{"a.dat", "alpha"}};
    std::string refusal;
    // Both game folders are claimed for their own games beforehand, so each install meets a folder
    // that is already its game's.
    ASSERT_TRUE(orvex::claim_game_folder(family() + "/KV3", "kv3", refusal));
    ASSERT_TRUE(orvex::claim_game_folder(family() + "/QM", "qm", refusal));
    fs::create_directories(family() + "/KV3/install");
    const orvex::NeedsResult into_empty =
        orvex::install_needed_files("KV3", "kv3", "", false, "", "", "disc", fill_with(files));
    ASSERT_TRUE(into_empty.done) << into_empty.message;
    Files expected = files;
    // The manifest text is taken from disk because its exact content is not under test here.
    expected["rewrought-files.sha256"] = read(into_empty.folder + "/rewrought-files.sha256");
    EXPECT_EQ(files_under(into_empty.folder), expected);

    fs::create_directories(family() + "/QM/install/.orvex-old/old");
    // Written under home/Hexfall, where family() puts QM, as the expected result folder requires.
    write("home/Hexfall/QM/install/.orvex-lock", "");
    const orvex::NeedsResult into_work =
        orvex::install_needed_files("QM", "qm", "", false, "", "", "", fill_with(files));
    ASSERT_TRUE(into_work.done) << into_work.message;
    expected["rewrought-files.sha256"] = read(into_work.folder + "/rewrought-files.sha256");
    expected[".orvex-lock"] = "";
    EXPECT_EQ(files_under(into_work.folder), expected);
    EXPECT_FALSE(fs::exists(into_work.folder + "/.orvex-old"));
}

// The files go to the game's folder in the family folder, or in a shared root only when it is
// allowed. They go to the fallback base only when the family's folder is another game's, and with
// no fallback the install is nowhere.
TEST_F(Needs, TheBaseIsTheGamesFolderInTheFamilyFolderElseTheFallback)
{
    struct Case {
        const char* what;
        const char* scope;  // of a recorded root "shared"; none when null
        bool shared_root_ok;
        const char* fallback;
        std::string folder;   // the files' folder when done
        std::string message;  // else
    };
    // The refusal text for a game folder claimed by another game, which is embedded in the nowhere
    // message.
    const std::string other_game = family() + "/KV3 is another game's folder: pick another";
    const Case cases[] = {
        {"no record", nullptr, false, "kv3-files", family() + "/KV3/install", ""},
        {"every user's root passed over", "all", false, "kv3-files", family() + "/KV3/install", ""},
        {"every user's root allowed", "all", true, "kv3-files", path("shared/KV3/install"), ""},
    };
    for (const Case& c : cases) {
        // Each case starts with no family folder, no shared root and no recorded root.
        fs::remove_all(path("home/Hexfall"));
        fs::remove_all(path("shared"));
        fs::remove_all(path("data/Hexfall"));
        if (c.scope != nullptr) {
            record_root(path("shared"), c.scope);
        }
        const orvex::NeedsResult result = orvex::install_needed_files("KV3", "kv3", c.fallback, c.shared_root_ok, "",
                                                                      "", "", fill_with({{"a", "1"}}));
        // An empty expected message marks the cases that must succeed.
        EXPECT_EQ(result.done, c.message.empty()) << c.what;
        EXPECT_EQ(result.folder, c.folder) << c.what;
        EXPECT_EQ(result.message, c.message) << c.what;
    }

    // The family's folder of that name belongs to another game.
    fs::remove_all(path("home/Hexfall"));
    fs::remove_all(path("data/Hexfall"));
    std::string refusal;
    // The family's KV3 folder now belongs to osr, so kv3 cannot use it.
    ASSERT_TRUE(orvex::claim_game_folder(family() + "/KV3", "osr", refusal));
    const orvex::NeedsResult fallback =
        orvex::install_needed_files("KV3", "kv3", "kv3-files", false, "", "", "", fill_with({{"a", "1"}}));
    EXPECT_TRUE(fallback.done) << fallback.message;
    EXPECT_EQ(fallback.folder, record_folder() + "/kv3-files/install");
    const orvex::NeedsResult nowhere =
        orvex::install_needed_files("KV3", "kv3", "", false, "", "", "", fill_with({{"a", "1"}}));
    // Having nowhere to put the files is neither success nor another setup's doing.
    EXPECT_FALSE(nowhere.done || nowhere.other_setup);
    EXPECT_EQ(nowhere.message, "nowhere to put them (" + other_game + ")");

    // A fallback base that cannot be made.
    fs::remove_all(path("data/Hexfall"));
    // A plain file where the record folder should be makes the fallback base impossible to create.
    write("data/Hexfall", "a file");
    const orvex::NeedsResult unmade =
        orvex::install_needed_files("KV3", "kv3", "kv3-files", false, "", "", "", fill_with({{"a", "1"}}));
    EXPECT_EQ(unmade.message, record_folder() + "/kv3-files could not be made");
}

// A recorded user root that this user cannot write is reported as is, with no fall back to the
// home's family folder. With no home, no data home and an unknown user, nothing can be named, and
// the family folder's reason is the one given.
TEST_F(Needs, NoWritableFamilyFolderAndNoFallbackIsNowhere)
{
    // A recorded root this user cannot write does not fall back to the home's.
    fs::create_directories(path("shared"));
    record_root(path("shared"), "user");
    EXPECT_EQ(test_support::run_unprivileged([&] {
                  const orvex::NeedsResult result =
                      orvex::install_needed_files("KV3", "kv3", "", false, "", "", "", fill_with({{"a", "1"}}));
                  const std::string expected = "nowhere to put them (" + path("shared") + " can't be written)";
                  if (result.done || result.message != expected) {
                      // Prints what came back, because the lambda can only return a code.
                      std::fprintf(stderr, "got: %s\n", result.message.c_str());
                      return 1;
                  }
                  return 0;
              }),
              0);
    // The home's family folder was not made as a fallback.
    EXPECT_FALSE(fs::exists(family()));

    // No home and no data home: run as a user the user database does not
    // know, so that no home folder can be looked up either.
    fs::remove(path("data/Hexfall/hexfall-root.txt"));
    const kv3test::EnvVar no_home("HOME", std::nullopt);
    const kv3test::EnvVar no_data_home("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(test_support::run_unprivileged(
                  [&] {
                      const orvex::NeedsResult result = orvex::install_needed_files(
                          "KV3", "kv3", "kv3-files", false, "", "", "", fill_with({{"a", "1"}}));
                      const std::string expected = "nowhere to put them (no family folder can be named here)";
                      if (result.done || result.message != expected) {
                          std::fprintf(stderr, "got: %s\n", result.message.c_str());
                          return 1;
                      }
                      return 0;
                  },
                  54321),
              0);
}

// Whatever way a fill fails, the result is not done, has no folder, and a game folder made by this
// call is removed while the family folder stays. A filler returning true still fails when it made
// no folder. A thrown exception's text becomes the message.
TEST_F(Needs, AFailedFillLeavesNoClaimAndNoGameFolderItMade)
{
    struct Case {
        const char* what;
        orvex::NeedsFill fill;
        std::string message;
        bool cancelled;
    };
    const Case cases[] = {
        {"cancelled",
         [](const std::string& folder, std::string& error) {
             fs::create_directories(folder);
             error = "cancelled";
             return false;
         },
         "cancelled", true},
        {"a throwing filler",
         [](const std::string& folder, std::string&) -> bool {
             fs::create_directories(folder);
             throw std::runtime_error("the disc could not be read");
         },
         "the disc could not be read", false},
        {"true without the folder", [](const std::string&, std::string&) { return true; },
         "the files could not be installed", false},
        {"true without the folder, with a reason",
         [](const std::string&, std::string& error) {
             error = "nothing came";
             return true;
         },
         "nothing came", false},
        {"false without a reason", [](const std::string&, std::string&) { return false; },
         "the files could not be installed", false},
    };
    for (const Case& c : cases) {
        // Each case starts with no family folder, so the game folder is one this call makes.
        fs::remove_all(path("home/Hexfall"));
        const orvex::NeedsResult made = orvex::install_needed_files("KV3", "kv3", "", false, "kv1", "", "", c.fill);
        EXPECT_FALSE(made.done || made.other_setup) << c.what;
        EXPECT_EQ(made.cancelled, c.cancelled) << c.what;
        EXPECT_EQ(made.message, c.message) << c.what;
        EXPECT_EQ(made.folder, "") << c.what;
        EXPECT_FALSE(fs::exists(family() + "/KV3")) << c.what;
        // Only the game folder made by this call is removed, not the family folder that holds it.
        EXPECT_TRUE(fs::is_directory(family())) << c.what;

        // A game's folder that was there before stays, marks and all.
        std::string refusal;
        ASSERT_TRUE(orvex::claim_game_folder(family() + "/KV3", "kv3", refusal));
        const orvex::NeedsResult existing = orvex::install_needed_files("KV3", "kv3", "", false, "", "", "", c.fill);
        EXPECT_EQ(existing.message, c.message) << c.what;
        // The claimed folder keeps exactly the two files its claim made.
        EXPECT_EQ(files_under(family() + "/KV3").size(), 2U) << c.what;
        EXPECT_FALSE(fs::exists(family() + "/KV3/install.part")) << c.what;
    }
}

// Files that appear in the new game folder during a failed fill are not removed, and its claim
// stays too.
TEST_F(Needs, AGameFolderThatGainedFilesDuringAFailedFillStays)
{
    const orvex::NeedsResult result = orvex::install_needed_files(
        "KV3", "kv3", "", false, "", "", "", [this](const std::string&, std::string&) {
            // Written beside the install folder, inside the game folder the install just made.
            write("home/Hexfall/KV3/saves/one", "mine");
            return false;
        });
    EXPECT_EQ(result.message, "the files could not be installed");
    EXPECT_EQ(read(family() + "/KV3/saves/one"), "mine");
    EXPECT_TRUE(orvex::is_game_folder_of(family() + "/KV3", "kv3"));
}

// When the install folder gains files from elsewhere during the fill, those files are kept and
// ours are dropped. Since ours never show up there, the fill writes into a folder other than the
// install folder.
TEST_F(Needs, FilesThatAppearDuringTheFillAreNotReplaced)
{
    const orvex::NeedsResult result = orvex::install_needed_files(
        "KV3", "kv3", "", false, "", "", "", [this](const std::string& folder, std::string& error) {
            write("home/Hexfall/KV3/install/theirs", "theirs");
            return fill_with({{"ours", "ours"}})(folder, error);
        });
    EXPECT_TRUE(result.other_setup);
    EXPECT_EQ(result.message, family() + "/KV3/install was filled by another setup meanwhile");
    EXPECT_EQ(files_under(family() + "/KV3/install"), (Files{{"theirs", "theirs"}}));
    // The fill's own folder is gone, with nothing of ours left behind.
    EXPECT_FALSE(fs::exists(family() + "/KV3/install.part"));
}

} // namespace
