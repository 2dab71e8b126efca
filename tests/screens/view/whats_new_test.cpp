/*
 * Tests the launcher's "what's new" bookkeeping under its write folder. A whats-new/seen.txt holds
 * one key, tab and last seen tag per line, and a per-game JSON file holds release notes. The
 * WhatsNew fixture points write_dir at a temporary folder and opens the expansion's page at a
 * chosen install tag. It keeps only the page lines of the captured stdout. Tests also call
 * seen_version, write_seen, write_whats_new and the games check directly, then read the files
 * back. UpdateNotes fills a chosen launcher update and checks both the lines kept for the screen
 * and what is logged.
 */
#include "tests/screens/screen_fixture.h"

#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "upgrades/notes/release_notes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sdlfe::Launcher;
using upgrades::update::Note;
using Lines = std::vector<std::string>;

class WhatsNew : public screentest::ScreenTest {
protected:
    // The constructor body runs after temp_ is built, so the path is valid. Every file these tests
    // read is expected under this write folder.
    WhatsNew() { launcher.options.write_dir = (temp_.path() / "write").string(); }

    fs::path folder() const { return temp_.path() / "write" / "whats-new"; }

    // Opens the page of the expansion, installed by the launcher at `tag`,
    // and returns what was logged.
    std::string open_qm_at(const std::string& tag)
    {
        // An empty tag means no install at all; any other tag makes a launcher-recorded install at
        // that tag.
        launcher.games[1].install_kind = tag.empty() ? Launcher::install_none : Launcher::install_record;
        launcher.games[1].record.tag = tag;
        // Capture must start before opening so the page's log lines are collected.
        testing::internal::CaptureStdout();
        launcher.builder.open_game_page(1);
        return page_lines(testing::internal::GetCapturedStdout());
    }

    // The log's lines about opening a game's page, not the screen's own.
    static std::string page_lines(const std::string& log)
    {
        // Each match is copied up to and including its newline. Without a final newline, npos + 1
        // wraps to 0, so the count is huge and substr takes the rest of the log.
        std::string lines;
        // The next search starts one past the match so the same line is not found again.
        for (std::size_t at = log.find("kv3: launcher: page "); at != std::string::npos;
             at = log.find("kv3: launcher: page ", at + 1)) {
            lines += log.substr(at, log.find('\n', at) + 1 - at);
        }
        return lines;
    }

    kv3test::TempFolder temp_;
};

TEST_F(WhatsNew, APageOffersWhatsNewOnceAfterAnUpdateAndNotAfterAFirstInstall)
{
    // A leftover status lets the later check show that opening a page clears it.
    launcher.view.status = "left over";
    // With nothing installed there is no log line, no offer and no seen.txt.
    EXPECT_EQ(open_qm_at(""), "");
    EXPECT_FALSE(launcher.view.page.whats_new);
    EXPECT_FALSE(fs::exists(folder() / "seen.txt")) << "nothing installed: nothing seen";

    // The first opening after a first install only records the version.
    EXPECT_EQ(open_qm_at("qm-v1.3.0"), "");
    EXPECT_FALSE(launcher.view.page.whats_new);
    EXPECT_EQ(launcher.view.screen, Launcher::ScreenKind::game_page);
    EXPECT_EQ(launcher.view.page.game, 1);
    EXPECT_EQ(launcher.view.status, "");
    // The file holds the key, a tab, the tag and a newline.
    EXPECT_EQ(kv3test::read_file(folder() / "seen.txt"), "qm\tqm-v1.3.0\n");

    // After an update the page offers it, once.
    EXPECT_EQ(open_qm_at("qm-v1.4.0"), "kv3: launcher: page qm: WHAT'S NEW, updated from qm-v1.3.0 to qm-v1.4.0\n");
    EXPECT_TRUE(launcher.view.page.whats_new);
    // The new tag is recorded at once, which is why the next opening offers nothing.
    EXPECT_EQ(kv3test::read_file(folder() / "seen.txt"), "qm\tqm-v1.4.0\n");
    // This flag is set to show that reopening a page resets it as well as the offer.
    launcher.view.page.uninstall = true;
    EXPECT_EQ(open_qm_at("qm-v1.4.0"), "");
    EXPECT_FALSE(launcher.view.page.whats_new);
    EXPECT_FALSE(launcher.view.page.uninstall);

    // A new run reads what the last one recorded.
    Launcher next{launcher.options};
    EXPECT_EQ(next.whats_new.seen_version("qm"), "qm-v1.4.0");
}

TEST_F(WhatsNew, SeenTextKeepsCarriageReturnsAndTheLastLineOfAKey)
{
    // The file mixes CRLF endings, a line without a tab, a repeated key, an empty key and a value
    // holding a second tab.
    kv3test::write_file(folder() / "seen.txt",
                        "kv3\tv1.2.0\r\nno tab here\r\nqm\tqm-v1.3.0\r\nqm\tqm-v1.3.1\r\n\tempty key\nosr\tv 1\t2\n");
    // Only '\n' ends a line, so the '\r' stays in the value.
    EXPECT_EQ(launcher.whats_new.seen_version("kv3"), "v1.2.0\r");
    EXPECT_EQ(launcher.whats_new.seen_version("qm"), "qm-v1.3.1\r");
    // Only the first tab splits, so the value keeps its own tab.
    EXPECT_EQ(launcher.whats_new.seen_version("osr"), "v 1\t2");
    EXPECT_EQ(launcher.whats_new.seen_version(""), "empty key");
    EXPECT_EQ(launcher.whats_new.seen_version("kv1"), "");
    // Still newer by its numbers: the update is offered.
    EXPECT_EQ(open_qm_at("qm-v1.4.0"), "kv3: launcher: page qm: WHAT'S NEW, updated from qm-v1.3.1\r to qm-v1.4.0\n");
    // The rewrite drops the tabless line and keeps the other read values, including their '\r'.
    // Keys come out in sorted order: the empty key first, then kv3, osr and qm.
    EXPECT_EQ(kv3test::read_file(folder() / "seen.txt"),
              "\tempty key\nkv3\tv1.2.0\r\nosr\tv 1\t2\nqm\tqm-v1.4.0\n");
}

TEST_F(WhatsNew, SeenEntriesThatWouldForgeALineAreNotWritten)
{
    // seen_version returns an assignable entry. A value holding a newline, or a key holding a tab,
    // would add a line of its own, so neither is written.
    launcher.whats_new.seen_version("kv3") = "v1.0.0\nosr\tv9.9.9";
    launcher.whats_new.seen_version("a\tb") = "v1.0.0";
    launcher.whats_new.seen_version("qm") = "qm-v1.0.0";
    // An entry only looked up stays empty and is not written.
    launcher.whats_new.seen_version("kv1");
    launcher.whats_new.write_seen();
    EXPECT_EQ(kv3test::read_file(folder() / "seen.txt"), "qm\tqm-v1.0.0\n");
}

TEST_F(WhatsNew, ASeenFileThatCannotBeReadIsLeftAsItIs)
{
    // A folder where the file should be cannot be read, nor replaced.
    fs::create_directories(folder() / "seen.txt" / "inside");
    testing::internal::CaptureStdout();
    // A failed read gives an empty version, and the later write then declines too. One log line
    // covers both, and the folder survives.
    EXPECT_EQ(launcher.whats_new.seen_version("qm"), "");
    launcher.whats_new.seen_version("qm") = "qm-v1.0.0";
    launcher.whats_new.write_seen();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "kv3: launcher: seen.txt cannot be read: it is left as it is\n");
    EXPECT_TRUE(fs::exists(folder() / "seen.txt" / "inside"));
}

TEST_F(WhatsNew, NotesAreWrittenWhenTheyChangeAndKeptWhenACheckBroughtNone)
{
    const std::vector<Note> notes = {{"osr-v1.1.0", "Faster."}, {"osr-v1.0.0", "First."}};
    // Game 4's notes go to osr.json, and no osr.json.part remains after the write.
    launcher.whats_new.write_whats_new(4, notes);
    const fs::path file = folder() / "osr.json";
    ASSERT_EQ(kv3test::read_file(file), upgrades::update::notes_json(notes));
    EXPECT_FALSE(fs::exists(folder() / "osr.json.part"));

    // Neither no notes nor the same notes touch the file.
    kv3test::write_file(file, "as it was");
    launcher.whats_new.write_whats_new(4, {});
    launcher.whats_new.write_whats_new(4, notes);
    EXPECT_EQ(kv3test::read_file(file), "as it was");
    // An empty list does not clear the game's notes held in memory either.
    EXPECT_EQ(launcher.games[4].notes.size(), 2u);

    const std::vector<Note> newer = {{"osr-v1.1.0", "Faster still."}, {"osr-v1.0.0", "First."}};
    // A changed body rewrites the file and replaces the notes in memory.
    launcher.whats_new.write_whats_new(4, newer);
    EXPECT_EQ(kv3test::read_file(file), upgrades::update::notes_json(newer));
    EXPECT_EQ(launcher.games[4].notes[0].body, "Faster still.");
}

TEST_F(WhatsNew, SavedNotesAreReadAtTheFirstGamesCheck)
{
    const std::vector<Note> notes = {{"v1.0.0", "Kept from the last run."}};
    kv3test::write_file(folder() / "osr.json", upgrades::update::notes_json(notes));
    // A file that is not a valid notes list must not stop the others from loading.
    kv3test::write_file(folder() / "vdr.json", "not a notes list");
    // Notes preset in memory show that loading replaces them rather than adding to them.
    launcher.games[6].notes = {{"v0.1.0", "earlier"}};
    launcher.check_run = true;
    testing::internal::CaptureStdout();
    launcher.check_steps.start_games_check();
    // The check's own log is captured only to keep it out of the test output.
    testing::internal::GetCapturedStdout();
    // The loaded flag is set by the first games check that reads the saved files.
    EXPECT_TRUE(launcher.whats_new.whats_new_loaded());
    ASSERT_EQ(launcher.games[4].notes.size(), 1u);
    EXPECT_EQ(launcher.games[4].notes[0].body, "Kept from the last run.");
    EXPECT_TRUE(launcher.games[6].notes.empty());
    // A game with no saved file keeps no notes.
    EXPECT_TRUE(launcher.games[0].notes.empty());
}

// The launcher update screen's notes, from the running v2.4.1.
class UpdateNotes : public screentest::ScreenTest {
protected:
    // Each call builds a fresh chosen update with state 0, notes, release tag and body. It then
    // rebuilds the notes and returns what was logged.
    std::string notes_of(const std::vector<Note>& notes, const std::string& tag, const std::string& body = "")
    {
        launcher.actions.kept.chosen_update = std::make_shared<upgrades::update::Verdict>();
        launcher.actions.kept.chosen_update->state = 0;
        launcher.actions.kept.chosen_update->notes = notes;
        launcher.actions.kept.chosen_update->release.tag = tag;
        launcher.actions.kept.chosen_update->release.body = body;
        testing::internal::CaptureStdout();
        launcher.builder.update_notes();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(UpdateNotes, OneNewerReleaseHasNoVersionLine)
{
    // Only notes newer than the running 2.4.1 are kept, so the v2.4.1 entry is dropped. A single
    // release gets no VERSION header, and "- " becomes a bullet. The blank line stays on screen
    // but is not logged.
    const std::string log = notes_of({{"v2.5.0", "Faster downloads.\n\n- Fixes"}, {"v2.4.1", "This one."}}, "v2.5.0");
    EXPECT_EQ(launcher.launcher_notes_lines, (Lines{"Faster downloads.", "", "\u2022 Fixes"}));
    EXPECT_EQ(log, "kv3: launcher: update notes: Faster downloads.\n"
                   "kv3: launcher: update notes: \u2022 Fixes\n");
}

TEST_F(UpdateNotes, TwoNewerReleasesEachHaveTheirVersionAndAGapBetween)
{
    // Each release is headed by its number without the "v", and a blank line separates releases.
    notes_of({{"v2.6.0", "Second."}, {"v2.5.0", "First."}, {"v2.4.1", "This one."}}, "v2.6.0");
    EXPECT_EQ(launcher.launcher_notes_lines, (Lines{"VERSION 2.6.0", "Second.", "", "VERSION 2.5.0", "First."}));
}

TEST_F(UpdateNotes, WithoutNotesTheReleaseItselfSpeaksOrSaysItHasNone)
{
    // Without notes the release body is used. A note with an empty body gives a placeholder, and
    // nothing is logged.
    notes_of({}, "v2.5.0", "From the release.");
    EXPECT_EQ(launcher.launcher_notes_lines, (Lines{"From the release."}));
    const std::string log = notes_of({{"v2.5.0", ""}}, "v2.5.0");
    EXPECT_EQ(launcher.launcher_notes_lines, (Lines{"(No notes with this release.)"}));
    EXPECT_EQ(log, "");
}

TEST_F(UpdateNotes, TheLogWrapsAtFiveHundredPixels)
{
    // 13 px text is 6 px a character here: 83 characters fit in 500.
    const std::string line = screentest::words(15);  // 15 words of 7 and a space: 119 characters
    const std::string log = notes_of({{"v2.5.0", line}}, "v2.5.0");
    EXPECT_EQ(launcher.launcher_notes_lines, (Lines{line}));
    // Ten seven-letter words with spaces take 10 × 8 − 1 = 79 characters, and an eleventh would
    // make 87, more than 83. The screen keeps the whole line; only the log wraps.
    EXPECT_EQ(log, "kv3: launcher: update notes: " + screentest::words(10) + "\n" +
                       "kv3: launcher: update notes: word010 word011 word012 word013 word014\n");
}

// Many long releases between two versions: the screen and the log get at
// most as many lines as one body may hold.
TEST_F(UpdateNotes, TheLinesAreBounded)
{
    struct Case {
        int releases;
        int lines_each;
        std::size_t shown;
    };
    // This is the cap on lines held for one body.
    const std::size_t most = sdlfe::most_notes_lines;
    // One release of 5 lines shows 5 with no header. Two show 2 headers, 10 lines and 1 gap, which
    // is 13. The larger cases reach the cap.
    for (const Case c : {Case{1, 5, 5}, Case{2, 5, 13}, Case{3, 600, most}, Case{400, 4, most}}) {
        std::vector<Note> notes;
        // Releases are listed newest first as v2.5.r, all newer than the running version.
        for (int r = c.releases; r >= 1; --r) {
            std::string body;
            for (int l = 0; l < c.lines_each; ++l) {
                body += "- change " + std::to_string(l) + "\n";
            }
            notes.push_back({"v2.5." + std::to_string(r), body});
        }
        const std::string log = notes_of(notes, notes.front().tag);
        EXPECT_EQ(launcher.launcher_notes_lines.size(), c.shown) << c.releases << " releases";
        std::size_t logged = 0;
        // Each logged notes line carries this text once.
        for (std::size_t at = log.find("update notes: "); at != std::string::npos;
             at = log.find("update notes: ", at + 1)) {
            ++logged;
        }
        // Blank screen lines are counted to be subtracted, since they are not logged.
        const std::size_t blank_lines = static_cast<std::size_t>(
            std::count(launcher.launcher_notes_lines.begin(), launcher.launcher_notes_lines.end(), ""));
        EXPECT_EQ(logged, c.shown - blank_lines) << "an empty line is not logged";
    }
}

} // namespace
