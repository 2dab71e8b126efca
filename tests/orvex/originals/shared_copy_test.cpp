/*
 * Tests how a game fills its install folder from another game's checked copy of the same original
 * files. The SharedCopy fixture points HOME and XDG_DATA_HOME into the test folder and builds
 * other games' copies with make_copy. Each test then calls copy(), varying only the stage check,
 * the progress callback or the list of sources. Results are judged by the returned message, the
 * done and cancelled flags, and the whole file tree under the install folder's parent, so a failed
 * run must leave that tree as it was. Fault and crash cases use StepRule and kill_after_each_step
 * to fail or stop single file steps.
 */
#include "orvex/originals/shared_original.h"

#include "orvex/data/family_root.h"
#include "orvex/checks/sha256.h"
#include "tests/orvex/files/swap_fixture.h"
#include "tests/support/env_var.h"
#include "tests/support/kill_at_step.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::Tree;
using test_support::tree_of;

using Contents = std::vector<std::pair<std::string, std::string>>;

// Upper-cases byte by byte. The cast to unsigned char keeps std::toupper defined for bytes above
// 127. It is used to build an upper-case record that the scan must still accept.
std::string upper(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// Hex SHA-256 of the given bytes. This is the form used for list entries, source names and the
// expected manifest lines.
std::string sha_of(const std::string& bytes)
{
    return orvex::sha256_hex(bytes.data(), bytes.size());
}

// A source whose list matches `contents`, named by the SHA-256 of `name`.
orvex::SourceFiles source_of(const std::string& name, const Contents& contents)
{
    // The source's own SHA-256 comes from its name, not its files, so two sources with equal files
    // still differ.
    orvex::SourceFiles source{sha_of(name), name, {}};
    for (const auto& [path, bytes] : contents) {
        // Each entry keeps its byte size, so an empty file is listed with size 0.
        source.files.push_back({path, sha_of(bytes), bytes.size()});
    }
    return source;
}

// What a failed copy into a missing install folder leaves: nothing, not
// even the stage's parent that was made with it.
const Tree kNothingLeft{};

// Three files: one in a subfolder, one at the top, and an empty one three folders deep. The copy
// must therefore make nested folders and handle a file with no pieces.
const Contents kDisc = {{"data/one.pak", "the first file"}, {"two.dat", "second"}, {"deep/a/b/three", ""}};

// HOME and XDG_DATA_HOME in the test's folder: the default family folder is
// home/Hexfall, the folder of the family root record data/Hexfall. The
// install folder goes to another file system when there is one, so that the
// copy crosses file systems.
class SharedCopy : public test_support::FolderTest {
protected:
    // The two environment variables are held in optionals so they stay set for the whole test
    // body.
    void SetUp() override
    {
        FolderTest::SetUp();
        home_.emplace("HOME", path("home"));
        data_.emplace("XDG_DATA_HOME", path("data"));
        const fs::path elsewhere = other_file_system();
        // With no second file system the installs stay under the test folder, so the tests still
        // run but the copy does not cross devices.
        installs_ = elsewhere.empty() ? root_ / "installs" : elsewhere;
        // The kv1r folder is not made here; kNothingLeft expects even it to be gone after a failed
        // copy.
        install_ = (installs_ / "kv1r" / "install").string();
        // Every test's default source is kDisc listed under the name disc.
        disc_ = source_of("disc", kDisc);
    }

    fs::path family() const { return root_ / "home" / "Hexfall"; }

    // A game folder holding a copy of `source` with `contents` in its
    // "install" folder; marked as `key`'s when `key` is not empty. Gives
    // the install folder.
    static std::string make_copy(const fs::path& game, const std::string& key, const orvex::SourceFiles& source,
                                 const Contents& contents)
    {
        const fs::path install = game / "install";
        fs::create_directories(install);
        // An empty key leaves the folder unmarked. Such a folder counts only when it sits in the
        // record folder or an extra folder.
        if (!key.empty()) {
            test_support::write_at(game / "rewrought-game-folder.txt", "# mark\ngame=" + key + "\n");
        }
        for (const auto& [name, bytes] : contents) {
            test_support::write_at(install / name, bytes);
        }
        // The record holds only a sha256 line, which is what the scan matches against the wanted
        // sources.
        test_support::write_at(install / "rewrought-source.txt", "sha256=" + source.sha256 + "\n");
        return install.string();
    }

    orvex::SharedCopyResult copy(const orvex::StageCheck& check = {}, const orvex::SharedCopyProgress& progress = {},
                                 const std::vector<orvex::SourceFiles>& sources = {}) const
    {
        // Falls back to disc_ only when no sources are given. The install folder and the single
        // own place are fixed, and no extra folders are passed.
        return orvex::shared_copy_files(sources.empty() ? std::vector{disc_} : sources, "kv1r", install_,
                                        {path("own")}, check, progress, {});
    }

    // The install folder holds exactly the copied files, its manifest and
    // a record naming `from`.
    void expect_copied_from(const std::string& from) const
    {
        // A name-to-bytes map, so the comparison ignores file order.
        std::map<std::string, std::string> expected(kDisc.begin(), kDisc.end());
        auto files = files_under(install_);
        // The record must end with the copied_from line and carry the sha256 and name lines next
        // to each other in that order.
        const std::string record = files["rewrought-source.txt"];
        EXPECT_TRUE(record.ends_with("\ncopied_from=" + from + "\n")) << record;
        EXPECT_NE(record.find("\nsha256=" + disc_.sha256 + "\nname=disc\n"), std::string::npos) << record;
        EXPECT_FALSE(files["rewrought-files.sha256"].empty());
        files.erase("rewrought-source.txt");
        files.erase("rewrought-files.sha256");
        EXPECT_EQ(files, expected);
        // Neither the in-progress mark nor the sibling .part stage may survive a finished copy.
        EXPECT_FALSE(fs::exists(fs::path(install_) / "orvex-shared-copy.txt"));
        EXPECT_FALSE(fs::exists(install_ + ".part"));
    }

    // Kept for the fixture's lifetime so the environment stays redirected while each test runs.
    std::optional<kv3test::EnvVar> home_;
    std::optional<kv3test::EnvVar> data_;
    fs::path installs_;
    std::string install_;
    orvex::SourceFiles disc_;
};

TEST_F(SharedCopy, CopiesCheckedFilesAcrossFileSystemsAndRecordsWhereFrom)
{
    const std::string kv1 = make_copy(family() / "kv1", "kv1", disc_, kDisc);
    std::vector<double> fractions;
    // Returning true lets the copy run to its end.
    const orvex::SharedCopyResult result = copy({}, [&](double fraction, const std::string&) {
        fractions.push_back(fraction);
        return true;
    });
    EXPECT_TRUE(result.done);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.copied_from, kv1);
    EXPECT_EQ(result.sha256, disc_.sha256);
    EXPECT_EQ(result.message, "");
    expect_copied_from(kv1);
    // One call per piece of a non-empty file; the fraction counts all files.
    ASSERT_EQ(fractions.size(), 2u);
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);

    // The manifest lists what was copied, as the game's checks read it.
    const std::string manifest = read((fs::path(install_) / "rewrought-files.sha256").string());
    // Each manifest line is the hash, two spaces, then the path relative to the install folder.
    EXPECT_NE(manifest.find(sha_of("second") + "  two.dat\n"), std::string::npos) << manifest;
}

TEST_F(SharedCopy, NoCopyFoundLeavesNothingOnDisk)
{
    const orvex::SharedCopyResult result = copy();
    // Finding nothing is neither done nor cancelled, and the result carries an empty message.
    EXPECT_FALSE(result.done || result.cancelled);
    EXPECT_EQ(result.message + result.copied_from + result.sha256, "");
    // A search that finds nothing creates neither the family folder nor the install folder's
    // parent.
    EXPECT_EQ(tree_of(root_ / "home"), Tree{});
    EXPECT_EQ(tree_of(installs_), Tree{});

    // No sources, or no install folder: nothing is even looked for.
    make_copy(family() / "kv1", "kv1", disc_, kDisc);
    // Both calls return at once even though a matching copy now exists.
    EXPECT_FALSE(orvex::shared_copy_files({}, "kv1r", install_, {}, {}, {}, {}).done);
    EXPECT_FALSE(orvex::shared_copy_files({disc_}, "kv1r", "", {}, {}, {}, {}).done);
    EXPECT_EQ(tree_of(installs_), Tree{});
}

// Where copies are looked for, and which folders count as one.
TEST_F(SharedCopy, ScanTakesOtherGamesCopiesOnly)
{
    // In the wanted list but present in no folder, so it matches nothing.
    const orvex::SourceFiles other = source_of("another disc", {{"x", "x"}});
    // Not in the wanted list, so a copy recorded with it is skipped.
    const orvex::SourceFiles unwanted = source_of("a disc nobody wants", {{"x", "x"}});
    struct Case {
        const char* what;
        std::function<void(const fs::path& top)> build;
        std::vector<std::string> found;  // relative to the case's folder
        std::vector<std::string> extra;  // extra folders, relative too
    };
    // Overwrites a game folder's mark with exact text, to test how the game= line is read.
    const auto marked = [](const fs::path& game, const std::string& text) {
        test_support::write_at(game / "rewrought-game-folder.txt", text);
    };
    const Case cases[] = {
        {"another game's copy", [&](const fs::path& top) { make_copy(top / "home/Hexfall/kv1", "kv1", disc_, kDisc); },
         {"home/Hexfall/kv1/install"}, {}},
        {"the game's own key",
         [&](const fs::path& top) { make_copy(top / "home/Hexfall/kv1r", "kv1r", disc_, kDisc); }, {}, {}},
        {"no mark", [&](const fs::path& top) { make_copy(top / "home/Hexfall/kv1", "", disc_, kDisc); }, {}, {}},
        {"game= not at a line start",
         [&](const fs::path& top) {
             make_copy(top / "home/Hexfall/kv1", "", disc_, kDisc);
             // Here the first game= follows other text on its line, and the case expects the
             // folder not to count.
             marked(top / "home/Hexfall/kv1", "# not game=kv1\ngame=kv1\n");
         },
         {}, {}},
        {"a key with trailing CR and spaces, at the very start",
         [&](const fs::path& top) {
             make_copy(top / "home/Hexfall/kv1", "", disc_, kDisc);
             // Trailing spaces and CRs after the key are dropped, so this still reads as kv1.
             marked(top / "home/Hexfall/kv1", "game=kv1 \r \r\n");
         },
         {"home/Hexfall/kv1/install"}, {}},
        {"a key that is only spaces",
         [&](const fs::path& top) {
             make_copy(top / "home/Hexfall/kv1", "", disc_, kDisc);
             // A key that is empty once its spaces and CR go is no key.
             marked(top / "home/Hexfall/kv1", "game= \r\n");
         },
         {}, {}},
        {"another source",
         [&](const fs::path& top) { make_copy(top / "home/Hexfall/kv1", "kv1", unwanted, {{"x", "x"}}); }, {}, {}},
        {"install as a link",
         [&](const fs::path& top) {
             // The game folder is real and marked, but its install folder is a link to the copy;
             // such a copy is not taken.
             const std::string real = make_copy(top / "elsewhere", "", disc_, kDisc);
             fs::create_directories(top / "home/Hexfall/kv1");
             marked(top / "home/Hexfall/kv1", "game=kv1\n");
             fs::create_directory_symlink(real, top / "home/Hexfall/kv1/install");
         },
         {}, {}},
        {"a game folder that is a link",
         [&](const fs::path& top) {
             make_copy(top / "elsewhere", "kv1", disc_, kDisc);
             fs::create_directories(top / "home/Hexfall");
             // Here the game folder itself is the link.
             fs::create_directory_symlink(top / "elsewhere", top / "home/Hexfall/kv1");
         },
         {}, {}},
        {"an own place reached through a link",
         [&](const fs::path& top) {
             make_copy(top / "home/Hexfall/kv1", "kv1", disc_, kDisc);
             // The own place resolves to the only copy, so that copy is the game's own and is
             // skipped.
             fs::create_directory_symlink(top / "home/Hexfall/kv1/install", top / "own");
         },
         {}, {}},
        {"one folder reached through two family folders",
         [&](const fs::path& top) {
             make_copy(top / "home/Hexfall/kv1", "kv1", disc_, kDisc);
             // The root record names the same family folder through a ./ path. The copy is found
             // once, under the record's spelling.
             test_support::write_at(top / "data/Hexfall/hexfall-root.txt",
                                    "root=" + (top / "home/./Hexfall").string() + "\n");
         },
         {"home/./Hexfall/kv1/install"}, {}},
        {"a recorded family folder that is a link",
         [&](const fs::path& top) {
             make_copy(top / "elsewhere/kv1", "kv1", disc_, kDisc);
             // A recorded family folder that is itself a link is not searched.
             fs::create_directory_symlink(top / "elsewhere", top / "linked family");
             test_support::write_at(top / "data/Hexfall/hexfall-root.txt",
                                    "root=" + (top / "linked family").string() + "\n");
         },
         {}, {}},
        {"an upper-case record",
         [&](const fs::path& top) {
             const std::string install = make_copy(top / "home/Hexfall/kv1", "kv1", disc_, kDisc);
             // An upper-case hash ending in CR LF still matches disc_.
             test_support::write_at(fs::path(install) / "rewrought-source.txt",
                                    "sha256=" + upper(disc_.sha256) + "\r\n");
         },
         {"home/Hexfall/kv1/install"}, {}},
        {"the record folder and extra folders, without marks, after the family in byte order",
         [&](const fs::path& top) {
             // Expected order: first the family's marked folders in byte order (B before b,
             // unmarked a skipped, any key but kv1r taken), then the record folder's copies, then
             // the extra folders'. The empty and missing extra entries are ignored.
             make_copy(top / "extra/osr", "", disc_, kDisc);
             make_copy(top / "data/Hexfall/vdr", "", disc_, kDisc);
             make_copy(top / "home/Hexfall/b", "osrm", disc_, kDisc);
             make_copy(top / "home/Hexfall/B", "kv1", disc_, kDisc);
             make_copy(top / "home/Hexfall/a", "", disc_, kDisc);
         },
         {"home/Hexfall/B/install", "home/Hexfall/b/install", "data/Hexfall/vdr/install", "extra/osr/install"},
         {"extra", "", "missing"}},
    };
    // Each case gets its own folder and environment, so cases cannot see each other's copies.
    int n = 0;
    for (const Case& c : cases) {
        const fs::path top = root_ / ("case" + std::to_string(n++));
        const kv3test::EnvVar home("HOME", (top / "home").string());
        const kv3test::EnvVar data("XDG_DATA_HOME", (top / "data").string());
        c.build(top);
        std::vector<std::string> expected;
        for (const std::string& found : c.found) {
            expected.push_back((top / found).string());
        }
        std::vector<std::string> extra;
        for (const std::string& folder : c.extra) {
            extra.push_back(folder.empty() ? "" : (top / folder).string());
        }
        // Both other and disc_ are wanted, but only disc_ has copies on disk.
        EXPECT_EQ(orvex::find_shared_copies("kv1r", {other.sha256, disc_.sha256}, {(top / "own").string()}, extra),
                  expected)
            << c.what;
    }
}

// Each fault of a listed file fails its folder with the file's message; the
// stage goes, the next folder is tried, and nothing outside the other
// game's folder is read or outside the stage written.
TEST_F(SharedCopy, FaultyFilesFailTheirFolderAndTheNextIsTried)
{
    struct Case {
        std::string path;
        std::function<void(const fs::path& game, const fs::path& outside)> plant;
        std::string message;
    };
    // Writes the file, making its folders as needed.
    const auto put = [](const fs::path& file, const std::string& bytes) { test_support::write_at(file, bytes); };
    const Case cases[] = {
        {"x", [&](const fs::path& g, const fs::path&) { put(g / "install/x", "listed!"); }, "x is larger than listed"},
        {"x", [&](const fs::path& g, const fs::path&) { put(g / "install/x", "lis"); }, "x has 3 bytes, not 6"},
        {"x", [&](const fs::path& g, const fs::path&) { put(g / "install/x", "LISTED"); },
         "x does not match its SHA-256"},
        {"x", [](const fs::path&, const fs::path&) {}, "x is missing"},
        {"f/x", [&](const fs::path& g, const fs::path&) { put(g / "install/f", "listed"); }, "f/x is missing"},
        {"x", [](const fs::path& g, const fs::path& o) { fs::create_symlink(o / "x", g / "install/x"); },
         "x is not a plain file"},
        {"x", [](const fs::path& g, const fs::path&) { ::mkfifo((g / "install/x").c_str(), 0644); },
         "x is not a plain file"},
        {"x", [](const fs::path& g, const fs::path&) { fs::create_directories(g / "install/x"); },
         "x is not a plain file"},
        {"sub/x", [](const fs::path& g, const fs::path& o) { fs::create_directory_symlink(o, g / "install/sub"); },
         "sub/x is not a plain file"},
        {"../x", [&](const fs::path& g, const fs::path&) { put(g / "x", "listed"); }, "../x is not a plain file"},
        {"a/../../x",
         [&](const fs::path& g, const fs::path&) {
             put(g / "x", "listed");
             fs::create_directories(g / "install/a");
         },
         "a/../../x is not a plain file"},
        {"", [](const fs::path&, const fs::path&) {}, "OUTSIDE is not a plain file"},
    };
    // A second, sound source whose folder comes next. Its stage check refuses, so reaching it
    // shows that the faulty folder was left and the next one tried.
    const orvex::SourceFiles good = source_of("good", {{"first.dat", "ok"}});
    int n = 0;
    for (const Case& c : cases) {
        const fs::path top = root_ / ("case" + std::to_string(n++));
        const kv3test::EnvVar home("HOME", (top / "home").string());
        const fs::path outside = top / "outside";
        // A file outside the game folder that a path escaping the install folder would reach. Its
        // tree must not change.
        put(outside / "x", "listed");
        // An empty case path lists the outside file by its absolute path.
        const std::string listed = c.path.empty() ? (outside / "x").string() : c.path;
        orvex::SourceFiles faulty = source_of("faulty", {{"first.dat", "ok"}});
        // The faulty entry expects 6 bytes, the length of "listed", with that text's SHA-256. Each
        // case breaks the file on disk in one way; for example, "lis" gives 3 bytes, not 6.
        faulty.files.push_back({listed, sha_of("listed"), 6});
        const fs::path game = top / "home/Hexfall/kv1";
        const std::string from = make_copy(game, "kv1", faulty, {{"first.dat", "ok"}});
        c.plant(game, outside);
        const std::string next = make_copy(top / "home/Hexfall/osr", "osr", good, {{"first.dat", "ok"}});
        const Tree around = tree_of(outside);

        std::vector<std::string> checked;
        const orvex::SharedCopyResult result = copy(
            [&](const std::string& stage, std::string& error) {
                checked.push_back(stage);
                error = "refused";
                return false;
            },
            {}, {faulty, good});
        std::string expected = c.message;
        if (c.path.empty()) {
            expected = listed + " is not a plain file";
        }
        // Folder faults are joined as "folder: message" with "; " between them.
        EXPECT_EQ(result.message, from + ": " + expected + "; " + next + ": refused") << listed;
        EXPECT_FALSE(result.done || result.cancelled);
        // Only the good folder reaches the check, at the sibling stage; the faulty one fails
        // before any check.
        EXPECT_EQ(checked, std::vector<std::string>{install_ + ".part"});
        EXPECT_EQ(tree_of(installs_), kNothingLeft) << listed << "\n" << test_support::describe(tree_of(installs_));
        EXPECT_EQ(tree_of(outside), around) << listed;
    }
}

TEST_F(SharedCopy, TheStageOrTheOtherGamesFilesGoingAwayFailThatFolder)
{
    // Two-byte files fit in one piece each, so progress is called once per file.
    const Contents two = {{"a", "aa"}, {"b", "bb"}};
    const orvex::SourceFiles source = source_of("disc", two);
    const std::string first = make_copy(family() / "kv1", "kv1", source, two);
    const std::string second = make_copy(family() / "osr", "osr", source, two);
    const std::string third = make_copy(family() / "vdr", "vdr", source, two);
    int calls = 0;
    const orvex::SharedCopyResult result = copy(
        [](const std::string&, std::string& error) {
            error = "refused";
            return false;
        },
        [&](double, const std::string&) {
            std::error_code ec;
            // Call 1 follows a in the first folder. Removing the stage there makes b fail to be
            // written.
            if (++calls == 1) {
                fs::remove_all(install_ + ".part", ec);
            } else if (calls == 3) {
                fs::rename(second, second + " gone", ec);
            }
            return true;
        },
        {source});
    EXPECT_EQ(result.message, first + ": b could not be written; " + second +
                                  ": the other game's files went away; " + third + ": refused");
    // Five calls: one in the first folder, two in the second, and two in the third before its
    // stage check refuses.
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(tree_of(installs_), kNothingLeft);
}

TEST_F(SharedCopy, CancelInTheSecondFolderEndsAll)
{
    Contents missing = kDisc;
    // Dropping data/one.pak, the first listed file, makes the first folder fail before any
    // progress call.
    missing.erase(missing.begin());
    make_copy(family() / "kv1", "kv1", disc_, missing);
    make_copy(family() / "osr", "osr", disc_, kDisc);
    make_copy(family() / "vdr", "vdr", disc_, kDisc);
    int calls = 0;
    // The only call comes from the second folder's first file. Returning false cancels.
    const orvex::SharedCopyResult result = copy({}, [&](double, const std::string& path) {
        ++calls;
        EXPECT_EQ(path, "data/one.pak");
        return false;
    });
    // A cancel ends the whole search, so the third folder is never tried and the message is
    // "cancelled", not a list of folder faults.
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.done);
    EXPECT_EQ(result.message, "cancelled");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(tree_of(installs_), kNothingLeft);
}

TEST_F(SharedCopy, AStageNameHeldBySomeoneElseEndsTheSearchUntouched)
{
    make_copy(family() / "kv1", "kv1", disc_, kDisc);
    make_copy(family() / "osr", "osr", disc_, kDisc);
    // An unmarked file sitting at the stage's name.
    test_support::write_at(install_ + ".part/keep.txt", "theirs");
    const Tree before = tree_of(installs_);
    const orvex::SharedCopyResult result = copy();
    // The message has no folder prefix, since it ends the search instead of failing one folder.
    EXPECT_EQ(result.message, install_ + ".part holds files of someone else's");
    EXPECT_EQ(tree_of(installs_), before);
}

TEST_F(SharedCopy, AnInstallFolderIsFilledOnlyWhenEmptyOrAnUnfinishedCopy)
{
    const std::string from = make_copy(family() / "kv1", "kv1", disc_, kDisc);
    const fs::path install(install_);

    // Left by a crashed copy: emptied and filled again.
    test_support::write_at(install / "orvex-shared-copy.txt", "mark");
    test_support::write_at(install / "two.dat", "half");
    test_support::write_at(install / "stray/file", "x");
    EXPECT_TRUE(copy().done);
    expect_copied_from(from);

    // A finished copy, someone's file, a link or a file: refused, untouched.
    const auto refused = [&](const char* what) {
        // Each refusal must leave the installs tree exactly as it was.
        const Tree before = tree_of(installs_);
        const orvex::SharedCopyResult result = copy();
        EXPECT_EQ(result.message, "the install folder already holds files") << what;
        EXPECT_FALSE(result.done) << what;
        EXPECT_EQ(tree_of(installs_), before) << what;
    };
    // The folder just filled carries no mark, so it counts as a finished copy.
    refused("a finished copy");
    fs::remove_all(install);
    test_support::write_at(install / "save.dat", "the player's");
    refused("someone's file");
    fs::remove_all(install);
    fs::create_directories(installs_ / "empty");
    // A link is refused even when it points at an empty folder.
    fs::create_directory_symlink(installs_ / "empty", install);
    refused("a link to an empty folder");
    fs::remove(install);
    // A plain file is in the way even when it is empty.
    test_support::write_at(install, "");
    refused("an empty file");
    fs::remove(install);

    // An empty folder is filled through its inner stage.
    fs::create_directories(install);
    EXPECT_TRUE(copy().done);
    expect_copied_from(from);
}

TEST_F(SharedCopy, ACopyThatCannotBePutInPlaceFailsItsFolder)
{
    const std::string from = make_copy(family() / "kv1", "kv1", disc_, kDisc);
    // The rule answers EIO for rename steps and 0 for every other step, so files copy but cannot
    // be moved into place.
    const kv3test::StepRule no_renames(
        [](orvex::FileStep step, const fs::path&) { return step == orvex::FileStep::rename ? EIO : 0; });
    const orvex::SharedCopyResult result = copy();
    // The fault is reported against the folder copied from, and the installs tree ends empty.
    EXPECT_EQ(result.message, from + ": the copied files could not be put in place");
    EXPECT_EQ(tree_of(installs_), kNothingLeft);
}

TEST_F(SharedCopy, MarkingTheStage)
{
    const auto marked = [](const std::string& folder, std::string& error) {
        return orvex::mark_shared_copy(folder, error);
    };
    std::string error;
    // A missing stage is made together with its missing parent.
    ASSERT_TRUE(marked(path("new/stage"), error)) << error;
    const std::string mark = read(path("new/stage/orvex-shared-copy.txt"));
    EXPECT_EQ(mark, "# The setup kit's copy of another game's original files, in progress "
                    "(orvex/shared_original.h).\n");
    // Pins the mark's exact byte length.
    EXPECT_EQ(mark.size(), 96u);

    // A leftover with the mark, and an empty folder, are made anew.
    write("new/stage/half.dat", "x");
    fs::create_directories(path("empty"));
    for (const char* folder : {"new/stage", "empty"}) {
        ASSERT_TRUE(marked(path(folder), error)) << error;
        // Afterwards only the mark remains.
        EXPECT_EQ(files_under(path(folder)), (std::map<std::string, std::string>{{"orvex-shared-copy.txt", mark}}));
    }

    write("theirs/keep", "x");
    write("file", "x");
    fs::create_directory_symlink(path("empty"), path("link"));
    write("parent-file", "x");
    // Each error is the folder's path followed by its reason. parent-file/stage cannot be made
    // because its parent is a plain file.
    const std::pair<const char*, const char*> refusals[] = {
        {"theirs", " holds files of someone else's"},
        {"file", " is in the way"},
        {"link", " is a link"},
        {"parent-file/stage", " could not be made"},
    };
    for (const auto& [folder, message] : refusals) {
        const Tree before = tree_of(root_);
        EXPECT_FALSE(marked(path(folder), error));
        EXPECT_EQ(error, path(folder) + message);
        // A refusal changes nothing under the test folder.
        EXPECT_EQ(tree_of(root_), before) << folder;
    }

    {
        const kv3test::StepRule no_writes(
            [](orvex::FileStep step, const fs::path&) { return step == orvex::FileStep::write ? EIO : 0; });
        EXPECT_FALSE(marked(path("unmarked"), error));
        EXPECT_EQ(error, path("unmarked") + " could not be marked");
        EXPECT_FALSE(fs::exists(path("unmarked")));
    }

    // A leftover in a folder this user cannot change.
    write("locked/stage/orvex-shared-copy.txt", "mark");
    ::chmod(path("locked").c_str(), 0555);
    ::chmod(path("locked/stage").c_str(), 0555);
    // Both folders are read-only, so the leftover cannot be emptied. The check runs as an
    // unprivileged user because root could still change them.
    const std::string locked = path("locked/stage");
    EXPECT_EQ(test_support::run_unprivileged([&] {
                  std::string message;
                  // The child reports 0 only when marking fails with the "could not be cleared"
                  // message.
                  return !orvex::mark_shared_copy(locked, message) && message == locked + " could not be cleared" ? 0
                                                                                                                  : 1;
              }),
              0);
}

TEST_F(SharedCopy, FilesAreCopiedInPiecesOfOneMebibyte)
{
    // 2 MiB plus 1000 bytes gives two full 1 MiB pieces and a 1000-byte tail, so three progress
    // calls.
    std::string big(2 * 1024 * 1024 + 1000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) {
        // A pattern that varies within and across pieces, so a piece written twice or in the wrong
        // place would show.
        big[i] = static_cast<char>(i * 7 + i / 4099);
    }
    write("from/big.bin", big);
    fs::create_directories(path("to"));
    const orvex::SourceFile file{"big.bin", sha_of(big), big.size()};
    // done starts at 100 bytes already copied and the total adds those 100. The first fraction is
    // therefore (1 MiB + 100) / (size + 100).
    std::uint64_t done = 100;
    bool cancelled = false;
    std::string error;
    std::vector<double> fractions;
    EXPECT_TRUE(orvex::check_copied_files(path("from"), path("to"), file, done, big.size() + 100,
                                          [&](double fraction, const std::string& name) {
                                              EXPECT_EQ(name, "big.bin");
                                              fractions.push_back(fraction);
                                              return true;
                                          },
                                          cancelled, error))
        << error;
    EXPECT_EQ(done, big.size() + 100);
    ASSERT_EQ(fractions.size(), 3u);
    EXPECT_DOUBLE_EQ(fractions[0], (1024.0 * 1024 + 100) / static_cast<double>(big.size() + 100));
    EXPECT_DOUBLE_EQ(fractions[2], 1.0);
    EXPECT_EQ(read(path("to/big.bin")), big);

    // Cancelled after the first piece: the copy stays as it is.
    fractions.clear();
    // Copies over the earlier result. Cancelling at the first call leaves exactly one piece, 1
    // MiB, in the target.
    EXPECT_FALSE(orvex::check_copied_files(path("from"), path("to"), file, done, 0,
                                           [&](double, const std::string&) { return false; }, cancelled, error));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(error, "cancelled");
    EXPECT_EQ(fs::file_size(path("to/big.bin")), 1024u * 1024u);
}

// A shared copy killed after each of its writes, renames and removals: the
// next one ends as a whole copy (or, where the copy was complete, refuses
// to touch it), and the install folder never holds part of a copy without
// the in-progress mark or a filling marker.
TEST_F(SharedCopy, CrashAtEachStepIsRecoveredByTheNextCopy)
{
    const std::string from = make_copy(family() / "kv1", "kv1", disc_, kDisc);
    const fs::path install(install_);
    // false gives a sibling stage, since only installs_ exists; true gives an inner stage, since
    // the install folder exists and is empty.
    for (const bool inner : {false, true}) {
        const auto prepare = [&] {
            std::error_code ec;
            fs::remove_all(installs_, ec);
            fs::create_directories(inner ? install : installs_);
        };
        const auto holds_part_of_a_copy = [&] {
            auto files = files_under(install_);
            // Entries under .orvex-stage/ belong to the inner stage, not to the install proper.
            std::erase_if(files, [](const auto& file) { return file.first.starts_with(".orvex-stage/"); });
            bool whole = true;
            for (const auto& [name, bytes] : kDisc) {
                whole = whole && files.contains(name) && files[name] == bytes;
            }
            // Partial content is allowed only while the in-progress mark or the filling marker is
            // present.
            return !files.empty() && !whole && !files.contains("orvex-shared-copy.txt") &&
                   !files.contains(".orvex-filling.txt");
        };
        // The check gets the step count and how that run ended; a killed run is followed by a
        // fresh copy that must recover.
        const int runs = kv3test::kill_after_each_step(
            prepare, [&] { return copy().done; },
            [&](int steps, kv3test::StepEnd end) {
                SCOPED_TRACE((inner ? "inner stage, killed after step " : "sibling stage, killed after step ") +
                             std::to_string(steps));
                EXPECT_FALSE(holds_part_of_a_copy()) << test_support::describe(tree_of(installs_));
                // A run that was not killed must have finished the copy.
                if (end != kv3test::StepEnd::killed) {
                    EXPECT_EQ(end, kv3test::StepEnd::done);
                    return;
                }
                orvex::SharedCopyResult again = copy();
                if (!again.done && fs::exists(install / "orvex-shared-copy.txt")) {
                    // The swap was finished by this run's recovery; the next
                    // run clears it.
                    EXPECT_EQ(again.message, "the install folder already holds files");
                    again = copy();
                }
                if (again.done) {
                    expect_copied_from(from);
                } else {
                    // The copy was complete before the crash; it stays.
                    EXPECT_EQ(again.message, "the install folder already holds files");
                    auto files = files_under(install_);
                    for (const auto& [name, bytes] : kDisc) {
                        EXPECT_EQ(files[name], bytes) << name;
                    }
                    EXPECT_FALSE(files.contains("orvex-shared-copy.txt"));
                }
            });
        // More than five runs shows the copy had more than five steps to stop at.
        EXPECT_GT(runs, 5);
    }
}

}  // namespace
