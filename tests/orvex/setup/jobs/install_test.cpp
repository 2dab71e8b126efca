// Installing the sample game's original files: played where they are, or
// copied by the game's own hook from an installed copy, its disc image and
// downloads made by the real tools into the folder the setup claims, and
// recorded. The test's folder is listed before and after every case.
#include "orvex/setup/jobs/install.h"

#include "orvex/checks/manifest.h"
#include "orvex/checks/sha256.h"
#include "orvex/finder/scan_source.h"
#include "tests/orvex/files/swap_fixture.h"
#include "tests/support/kit_sample_fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orvex::sdl::InstallResult;
using orvex::sdl::Progress;
using orvex::sdl::detail::in_place_folder;
using orvex::sdl::detail::install;
using orvex::sdl::detail::install_folder;
using test_support::Tree;
using test_support::tree_changes;
using test_support::tree_of;

using Changes = std::vector<std::string>;

// The title of the recording reports. WhatAnInstallDoesAndLeaves uses it to tell recording reports
// from copy reports, so a row can stop either step without stopping the other.
constexpr const char* kRecording = "Recording the files";
// The digest given to a source row whose fixture is ""; it has the 64-character length of a hex
// SHA-256.
const std::string kNoSha(64, '0');

// Replaces every "{root}" with root; six is the marker's length. The next search starts after the
// inserted text, so a root that itself holds "{root}" is not expanded again. For example,
// "{root}/a {root}/b" with root "/t" gives "/t/a /t/b".
std::string with_root(std::string text, const std::string& root)
{
    for (std::size_t at = text.find("{root}"); at != std::string::npos; at = text.find("{root}", at + root.size())) {
        text.replace(at, 6, root);
    }
    return text;
}

// The "<sha256>  <name>" lines of a manifest as name and digest.
std::vector<std::pair<std::string, std::string>> manifest_lines(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // A digest fills 64 characters, two spaces follow, and the name starts at 66. A line of 66
        // characters or fewer would have an empty name, so it is skipped, as is any line without
        // the two spaces.
        if (line.size() > 66 && line.compare(64, 2, "  ") == 0) {
            lines.emplace_back(line.substr(66), line.substr(0, 64));
        }
    }
    return lines;
}

// SetUp builds the four sources, all at version 1.2, and notes their names. reset can then delete
// anything a case adds beside them, so every row starts from the same folder.
class OriginalsInstall : public test_support::KitSampleTest {
protected:
    void SetUp() override
    {
        KitSampleTest::SetUp();
        // An installed copy, a disc image, a zip download and a 7z download: the sources the rows
        // below scan.
        installed_copy("copy", "1.2");
        disc_image("disc.iso", "1.2");
        zip_download("sample.zip", "1.2");
        seven_zip_download("sample.7z", "1.2");
        for (const auto& entry : fs::directory_iterator(root_)) {
            fixtures_.insert(entry.path().filename().string());
        }
        options.user_folder = path("user");
        options.files_folder = path("files");
    }

    // Removes whatever an earlier case left beside the fixtures.
    void reset()
    {
        // Entries are gathered first and removed afterwards, because removing entries while a
        // directory_iterator walks them leaves it unspecified which entries it still yields.
        std::vector<fs::path> extra;
        for (const auto& entry : fs::directory_iterator(root_)) {
            if (fixtures_.count(entry.path().filename().string()) == 0) {
                extra.push_back(entry.path());
            }
        }
        for (const fs::path& entry : extra) {
            fs::remove_all(entry);
        }
    }

    // Scans a fixture with the game's own probes; callers assert that the kind is nonzero before
    // using the result.
    orvex::Found found_in(const std::string& name) const { return orvex::scan_source(path(name), game.probes, {}); }

    // A path of the test's folder, or "" for "".
    std::string at(const std::string& relative) const { return relative.empty() ? "" : path(relative); }

    orvex::sdl::Game game = kv3test::sample_game();
    orvex::sdl::SetupOptions options;
    std::set<std::string> fixtures_;
};

TEST_F(OriginalsInstall, InstallFolderIsTheFilesFolderOrTheChosenFoldersInstall)
{
    // With no chosen folder the install goes into the files folder; otherwise it goes into the
    // chosen folder's "install" subfolder, and a trailing slash on the chosen folder is not
    // doubled.
    EXPECT_EQ(install_folder("", "/p/files"), "/p/files");
    EXPECT_EQ(install_folder("/g", "/p/files"), "/g/install");
    EXPECT_EQ(install_folder("/g/", "/p/files"), "/g/install");
    EXPECT_EQ(install_folder("", ""), "");
}

TEST_F(OriginalsInstall, WhatIsPlayedWhereItIs)
{
    // The link lets one row use the copy through another path, which still counts as the copy
    // itself.
    fs::create_directory_symlink(path("copy"), path("link"));
    enum class Hook { none, sample, gives, empty };
    struct Row {
        const char* what;
        std::string source;
        std::string files_folder;
        std::string chosen;
        bool downloaded;
        Hook hook;
        std::string answer;
        bool asked;
    };
    // The rows show the rules together. A disc is never played in place. A files folder that is
    // the found copy, whether directly or through a link, wins over anything chosen or downloaded.
    // The hook is asked only when nothing was chosen, nothing was downloaded by the setup and no
    // such files folder exists. When the hook gives an empty text, the copy is not played in
    // place.
    const Row rows[] = {
        {"a disc's files are never played in place", "disc.iso", "disc.iso", "", false, Hook::gives, "", false},
        {"an installed copy that is the files folder", "copy", "copy", "", false, Hook::none, "copy", false},
        {"the files folder is the copy through a link", "copy", "link", "", false, Hook::none, "copy", false},
        {"the files folder, whatever was chosen or downloaded", "copy", "copy", "chosen", true, Hook::gives, "copy",
         false},
        {"another files folder, no hook", "copy", "disc.iso.files", "", false, Hook::none, "", false},
        {"a missing files folder, no hook", "copy", "missing", "", false, Hook::none, "", false},
        {"no files folder, no hook", "copy", "", "", false, Hook::none, "", false},
        {"a copy in a download is never the files folder", "sample.zip", "sample.zip", "", false, Hook::none, "",
         false},
        {"the setup's own download: the hook is not asked", "copy", "files", "", true, Hook::gives, "", false},
        {"a chosen folder: the hook is not asked", "copy", "files", "chosen", false, Hook::gives, "", false},
        {"the hook gives a folder", "copy", "files", "", false, Hook::gives, "hooked", true},
        {"the hook gives an empty text", "copy", "files", "", false, Hook::empty, "", true},
        {"the sample game plays an installed copy", "copy", "files", "", false, Hook::sample, "copy", false},
        {"the sample game copies a download", "sample.zip", "files", "", false, Hook::sample, "", false},
    };
    const Tree before = tree_of(root_);
    for (const Row& row : rows) {
        bool asked = false;
        switch (row.hook) {
        case Hook::none: game.play_in_place_hook = nullptr; break;
        case Hook::sample: game.play_in_place_hook = kv3test::sample_play_in_place; break;
        case Hook::gives:
        case Hook::empty:
            // Sets asked so each row can check whether the hook was consulted; "gives" answers a
            // folder and "empty" answers "".
            game.play_in_place_hook = [&, hook = row.hook](const orvex::Found&) {
                asked = true;
                return hook == Hook::gives ? path("hooked") : std::string();
            };
            break;
        }
        // at("") keeps "" for the row with no files folder.
        options.files_folder = at(row.files_folder);
        const orvex::Found found = found_in(row.source);
        ASSERT_NE(found.kind, 0u) << row.what;
        EXPECT_EQ(in_place_folder(game, found, at(row.chosen), options, row.downloaded), at(row.answer)) << row.what;
        EXPECT_EQ(asked, row.asked) << row.what;
    }
    // Deciding where the files are played writes nothing into the test's folder.
    EXPECT_EQ(tree_changes(before, tree_of(root_)), Changes{});
}

TEST_F(OriginalsInstall, WhatAnInstallDoesAndLeaves)
{
    enum class Hook { sample, none, empty_folder, other_folder, fails };
    // stop_copy answers false to every report that is not a recording report; stop_recording
    // answers false only to recording reports.
    enum class Go { on, stop_copy, stop_recording };
    struct Row {
        const char* what;
        std::string source;
        std::string files_folder;
        std::string chosen;
        // Files written before the install: name and content.
        std::vector<std::pair<std::string, std::string>> prepared;
        Hook hook;
        bool play_hook;
        bool downloaded;
        // The game's sources: name and the fixture whose digest names it
        // ("" for a digest of no file).
        std::vector<std::pair<std::string, std::string>> sources;
        Go go;
        bool ok;
        bool stopped;
        std::string message;
        std::string folder;
        std::string detail;
        // The game's folder handed to the copy hook; "-" when not called.
        std::string game_folder;
        // Paths the install adds, as tree_changes lists them.
        Changes changes;
        // The name the source record gives; "" for no record.
        std::string record;
    };
    const std::string mark = "game=sample\n";
    const std::string in_place = " is played where it is. Nothing is copied or written into it.";
    const std::string done = "The game files are in place.";
    // What the sample copy hook adds into the files folder when it copies the installed copy,
    // together with the manifest.
    const Changes copied = {"+files", "+files/rewrought-files.sha256", "+files/sample.exe", "+files/sample.key"};
    // What copying the disc's files adds, together with the manifest.
    const Changes disc = {"+files", "+files/readme.txt", "+files/rewrought-files.sha256", "+files/sample.id"};
    // What claiming a chosen folder leaves even when the copy fails: its mark and games list, with
    // no install subfolder.
    const Changes claimed = {"+chosen", "+chosen/rewrought-game-folder.txt", "+chosen/rewrought-games.txt"};
    // The first source's digest matches no fixture, so only a source matching the disc image can
    // be named in a record.
    const std::vector<std::pair<std::string, std::string>> two_sources = {{"Another Disc", ""},
                                                                         {"Sample Disc", "disc.iso"}};
    const Row rows[] = {
        {"the files folder's own copy is played in place, even with a folder chosen", "copy", "copy", "chosen", {},
         Hook::sample, false, false, {}, Go::on, true, false,
         "Sample Quest is set up: your copy in {root}/copy" + in_place, "copy", "", "-", {}, ""},
        {"the game's play hook keeps an installed copy where it is", "copy", "files", "", {}, Hook::sample, true,
         false, {}, Go::on, true, false, "Sample Quest is set up: your copy in {root}/copy" + in_place, "copy", "",
         "-", {}, ""},
        {"without a copy hook nothing is claimed", "copy", "files", "chosen", {}, Hook::none, false, false, {},
         Go::on, false, false, "Nothing was copied: this game cannot install from here.", "", "", "-", {}, ""},
        {"another game's folder is refused", "copy", "files", "theirs", {{"theirs/rewrought-game-folder.txt",
         "game=other\n"}}, Hook::sample, false, false, {}, Go::on, false, false,
         "Nothing was copied: {root}/theirs is another game's folder: pick another.", "", "", "-", {}, ""},
        {"a folder of foreign files is refused", "copy", "files", "stuff", {{"stuff/notes.txt", "mine"}},
         Hook::sample, false, false, {}, Go::on, false, false,
         "Nothing was copied: {root}/stuff holds files that are not this game's: pick an empty folder.", "", "", "-",
         {}, ""},
        {"no folder chosen: the files folder, unmarked, and the user folder", "copy", "files", "", {}, Hook::sample,
         false, false, {}, Go::on, true, false, done, "files", "", "user", copied, ""},
        {"no folder chosen: the files folder's marked parent is the game's", "copy", "marked/files", "",
         {{"marked/rewrought-game-folder.txt", mark}}, Hook::sample, false, false, {}, Go::on, true, false, done,
         "marked/files", "", "marked",
         {"+marked/files", "+marked/files/rewrought-files.sha256", "+marked/files/sample.exe",
          "+marked/files/sample.key"},
         ""},
        {"a chosen folder is marked, filled in install and is the game's", "copy", "files", "chosen", {},
         Hook::sample, false, false, {}, Go::on, true, false, done, "chosen/install", "", "chosen",
         {"+chosen", "+chosen/install", "+chosen/install/rewrought-files.sha256", "+chosen/install/sample.exe",
          "+chosen/install/sample.key", "+chosen/rewrought-game-folder.txt", "+chosen/rewrought-games.txt"},
         ""},
        {"the setup's own download is copied despite the play hook", "copy", "files", "", {}, Hook::sample, true,
         true, {}, Go::on, true, false, done, "files", "", "user", copied, ""},
        {"the hook's empty folder is the target", "copy", "files", "", {}, Hook::empty_folder, false, false, {},
         Go::on, true, false, done, "files", "", "user", copied, ""},
        {"files put elsewhere get no manifest nor record", "disc.iso", "files", "", {}, Hook::other_folder, false,
         false, two_sources, Go::on, true, false, done, "elsewhere", "", "user",
         {"+files", "+files/readme.txt", "+files/sample.id"}, ""},
        {"a failing hook's result is taken whole and the claim stays", "copy", "files", "chosen", {}, Hook::fails,
         false, false, two_sources, Go::on, false, false, "The disc could not be read.", "", "drive error",
         "chosen", claimed, ""},
        {"a folder source gets no record", "copy", "files", "", {}, Hook::sample, false, false,
         {{"Sample Disc", "copy/sample.key"}}, Go::on, true, false, done, "files", "", "user", copied, ""},
        {"an image matching the second of two sources gets its record", "disc.iso", "files", "", {}, Hook::sample,
         false, false, two_sources, Go::on, true, false, done, "files", "", "user",
         {"+files", "+files/readme.txt", "+files/rewrought-files.sha256", "+files/rewrought-source.txt",
          "+files/sample.id"},
         "Sample Disc"},
        {"a download matching no source gets no record", "sample.zip", "files", "", {}, Hook::sample, false, false,
         two_sources, Go::on, true, false, done, "files", "", "user", copied, ""},
        {"the disc image inside a 7z download", "sample.7z", "files", "", {}, Hook::sample, false, false, {},
         Go::on, true, false, done, "files", "", "user", disc, ""},
        {"recording goes on when the progress says stop", "copy", "files", "", {}, Hook::sample, false, false, {},
         Go::stop_recording, true, false, done, "files", "", "user", copied, ""},
        {"a stopped copy leaves nothing", "sample.zip", "files", "", {}, Hook::sample, false, false, {},
         Go::stop_copy, false, true, "Stopped. Nothing was changed.", "", "", "user", {}, ""},
        {"a stopped copy of a folder leaves nothing", "copy", "files", "", {}, Hook::sample, false, false, {},
         Go::stop_copy, false, true, "Stopped. Nothing was changed.", "", "", "user", {}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        reset();
        for (const auto& [name, text] : row.prepared) {
            write(name, text);
        }
        // The game is rebuilt for each row, because the loop below appends to game.sources and an
        // earlier row's sources would otherwise remain.
        game = kv3test::sample_game();
        game.play_in_place_hook = row.play_hook ? kv3test::sample_play_in_place : nullptr;
        for (const auto& [name, fixture] : row.sources) {
            game.sources.push_back({fixture.empty() ? kNoSha : orvex::sha256_file(path(fixture)), name, {}});
        }
        std::vector<std::string> game_folders;
        // Wraps the sample copy. It notes the game folder it was handed, can fail with its own
        // result, and can change the folder it reports. An empty folder means the target is used,
        // while "elsewhere" means the target gets no manifest or record.
        const auto copy = [&, hook = row.hook](const orvex::Found& found, const std::string& target,
                                               const std::string& game_folder,
                                               const orvex::sdl::ProgressCallback& progress) {
            game_folders.push_back(game_folder);
            if (hook == Hook::fails) {
                return InstallResult{false, false, "The disc could not be read.", "", "drive error"};
            }
            InstallResult result = kv3test::sample_copy_files(found, target, game_folder, progress);
            if (hook == Hook::empty_folder) {
                result.folder.clear();
            } else if (hook == Hook::other_folder) {
                result.folder = path("elsewhere");
            }
            return result;
        };
        // Cleared first, so a Hook::none row runs with no copy hook and gets "cannot install from
        // here".
        game.copy_files_hook = nullptr;
        if (row.hook != Hook::none) {
            game.copy_files_hook = copy;
        }
        options.files_folder = at(row.files_folder);
        std::vector<Progress> reports;
        const Go go = row.go;
        const orvex::Found found = found_in(row.source);
        ASSERT_NE(found.kind, 0u);

        const Tree before = tree_of(root_);
        const InstallResult result =
            install(game, found, at(row.chosen), options,
                    [&](const Progress& progress) {
                        // Keeps every report so the recording reports can be checked against the
                        // manifest afterwards.
                        reports.push_back(progress);
                        if (progress.title == kRecording) {
                            return go != Go::stop_recording;
                        }
                        return go != Go::stop_copy;
                    },
                    row.downloaded);
        const Tree after = tree_of(root_);

        EXPECT_EQ(result.ok, row.ok);
        EXPECT_EQ(result.stopped, row.stopped);
        EXPECT_EQ(result.message, with_root(row.message, root_.string()));
        EXPECT_EQ(result.folder, at(row.folder));
        EXPECT_EQ(result.detail, row.detail);
        // The copy hook is called at most once, and it is given the row's game folder.
        EXPECT_EQ(game_folders, row.game_folder == "-" ? std::vector<std::string>{}
                                                       : std::vector<std::string>{at(row.game_folder)});
        EXPECT_EQ(tree_changes(before, after), row.changes);

        // A manifest lists every file of the target as it is, and each was
        // reported once as recorded; without one nothing was.
        std::vector<std::string> recorded;
        for (const Progress& report : reports) {
            if (report.title == kRecording) {
                EXPECT_EQ(report.fraction, 1.0);
                EXPECT_EQ(report.detail, "");
                recorded.push_back(report.line);
            }
        }
        // The target is worked out the same way the install works it out. In the "elsewhere" row
        // that folder has no manifest, so both lists below stay empty.
        const std::string target = install_folder(at(row.chosen), options.files_folder);
        const fs::path manifest = fs::path(target) / orvex::kManifestName;
        std::vector<std::string> listed;
        if (fs::exists(manifest)) {
            for (const auto& [name, digest] : manifest_lines(read(manifest.string()))) {
                listed.push_back(name);
                EXPECT_EQ(digest, orvex::sha256_file((fs::path(target) / name).string())) << name;
            }
            std::vector<std::string> files;
            // files_under must yield the target's files in the same order as the manifest, because
            // the vectors are compared as they are; the manifest and source record are left out.
            for (const auto& [name, bytes] : files_under(target)) {
                if (name != orvex::kManifestName && name != orvex::kSourceRecordName) {
                    files.push_back(name);
                }
            }
            EXPECT_EQ(listed, files);
        }
        // Each file in the manifest was reported as recorded exactly once, in manifest order. With
        // no manifest, no recording report was made.
        EXPECT_EQ(recorded, listed);

        const fs::path record = fs::path(target) / orvex::kSourceRecordName;
        if (!row.record.empty()) {
            const std::string text = read(record.string());
            // The record holds the digest of the scanned source, then its name, then an "at="
            // line, each on its own line and in that order.
            EXPECT_NE(text.find("\nsha256=" + orvex::sha256_file(found.where) + "\nname=" + row.record + "\nat="),
                      std::string::npos)
                << text;
            EXPECT_EQ(text.find("copied_from="), std::string::npos) << text;
        }
    }
}

// Files put in place by a player who cannot write the target once they are
// there: the install stays done and says in its detail why nothing will
// find a record of them.
TEST_F(OriginalsInstall, AnUnwritableTargetLeavesTheInstallDoneWithTheReasonInItsDetail)
{
    const std::string target = path("files");
    fs::create_directories(target);
    // The unprivileged user's own folder, which the hook can close to
    // itself once the files are in.
    if (::geteuid() == 0) {
        // The folder's owner changes only when the test runs as root.
        ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    }
    // Makes the disc image match a source, so the install would also try to write a source record.
    game.sources.push_back({orvex::sha256_file(path("disc.iso")), "Sample Disc", {}});
    game.copy_files_hook = [](const orvex::Found& found, const std::string& into, const std::string& game_folder,
                              const orvex::sdl::ProgressCallback& progress) {
        InstallResult result = kv3test::sample_copy_files(found, into, game_folder, progress);
        result.detail = "copied by the game";
        ::chmod(into.c_str(), 0555);
        return result;
    };
    const orvex::Found found = found_in("disc.iso");
    const Tree before = tree_of(root_);

    int pipe_ends[2] = {-1, -1};
    // The child reports its result through this pipe. O_CLOEXEC keeps the ends from being carried
    // into anything the child might exec.
    ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
    const int code = test_support::run_unprivileged([&] {
        ::close(pipe_ends[0]);
        const InstallResult result = install(game, found, "", options, {}, false);
        const std::string text = std::to_string(result.ok) + std::to_string(result.stopped) + "|" + result.message +
                                 "|" + result.folder + "|" + result.detail;
        // The child exits with 0 only if the whole text went through in one write.
        return ::write(pipe_ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1;
    });
    ::close(pipe_ends[1]);
    std::string text;
    char piece[4096];
    // Reads until end of file or an error, gathering the child's text.
    for (ssize_t got = ::read(pipe_ends[0], piece, sizeof piece); got > 0;
         got = ::read(pipe_ends[0], piece, sizeof piece)) {
        text.append(piece, static_cast<std::size_t>(got));
    }
    ::close(pipe_ends[0]);
    ::chmod(target.c_str(), 0755);
    ASSERT_EQ(code, 0);

    // "10" means ok and not stopped. The detail starts with the hook's own detail, and then adds a
    // note, joined with "; ", for the manifest and for the source record.
    EXPECT_EQ(text, "10|The game files are in place.|" + target +
                        "|copied by the game; the record of the files could not be written: Could not write " +
                        target + "/rewrought-files.sha256; the record of the files could not be written: the source "
                                 "record could not be written");
    // Only the disc's files were added; neither the manifest nor the record was written.
    EXPECT_EQ(tree_changes(before, tree_of(root_)), (Changes{"+files/readme.txt", "+files/sample.id"}));
}

} // namespace
