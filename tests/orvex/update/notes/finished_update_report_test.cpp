/*
 * Drives a whole start against a local test server. Each row lays out the user folder (an update
 * report, a first-setup note, saved choices) and the work folder (the helper's retries and failed
 * notes). It then runs report_finished_update followed by send_start_count, and compares the
 * return values, the saved last version, the update log, the printed lines, the server's requests
 * and the addresses handed to curl. The report step tells the count step through note_read whether
 * an update note was taken, and every row with a note expects kind 0. A second test cancels a
 * stalled count through the keep-going callback.
 */
#include "orvex/update/notes/finished_update_report.h"

#include "orvex/text/replace_all.h"
#include "orvex/update/notes/first_setup_note.h"
#include "orvex/update/settings/kit_settings.h"
#include "orvex/update/notes/update_choices.h"
#include "orvex/update/notes/update_report.h"
#include "orvex/update/windows/windows_scripts.h"

#include "tests/orvex/update/start_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using start_test::expect_lines;
using start_test::lines_of;

// unset leaves the source's counts_allowed as it is; yes and no install a callback that answers
// true or false.
enum class Allowed { unset, yes, no };

// One start: what the user folder and the work folder hold before it, and
// what the report and the start count make of it. In addresses "{server}"
// is the test server, "{https}" an https address on 127.0.0.1 that nothing
// answers.
struct StartCase {
    const char* name;
    // The copy's own tag; the default makes this copy 1.3.0, the version most rows' notes update
    // to.
    std::string tag = "v1.3.0";
    // An update report written to the user folder before the start, with its placeholders filled
    // first.
    std::optional<orvex::UpdateReport> note = {};
    std::optional<std::string> retries = {};  // the Windows scripts' notes in the work folder
    // The helper's failure note in the work folder; its text is logged and printed when it holds
    // words.
    std::optional<std::string> failed = {};
    // Writes the first-setup note, which the rows with kind 1 count as an install.
    bool fresh_setup = false;
    // When set, it is saved as the choices' last version with last_check 77, so the rows can check
    // that the start keeps last_check.
    std::string last_version = {};
    std::string source_counts = {};   // the source's counts address
    std::string catalog_counts = {};  // the check's, handed to the start count
    Allowed allowed = Allowed::unset;
    bool test_run = false;

    // The expected return of report_finished_update: the version an update did not reach, empty
    // otherwise.
    std::string unfinished = {};
    // The expected finished text; empty means the out value must keep the text it was given.
    std::string finished = {};
    // The expected start count: 0 none, 1 an install, 2 an update by hand.
    int kind = 0;
    std::string last_version_after = {};
    std::vector<std::string> log = {};
    std::vector<std::string> printed = {};    // "..." ends a line that needs only to begin the same
    std::vector<std::string> server = {};     // the requests the test server saw
    std::vector<std::string> curl_asked = {}; // the addresses curl was given
};

class FinishedUpdateReport : public start_test::StartTest {
protected:
    // Turns a row's placeholders into real addresses; it is applied to every address before it is
    // used or compared.
    std::string filled(std::string text, const std::string& https) const
    {
        // The server's address for an empty path is its base, so "{server}/count" becomes the
        // served /count.
        orvex::replace_all(text, "{server}", server().url(""));
        orvex::replace_all(text, "{https}", https);
        return text;
    }
};

// The install query: from is empty, via is game and src is none, because no note says where the
// copy came from.
const char* const kInstallQuery = "?kind=install&game=kv9&from=&to=1.3.0&launcher=game&via=game&src=none";
// The same counts for an update by hand, told apart by kind=update, from=1.2.0 and via=hand.
const char* const kByHandQuery = "?kind=update&game=kv9&from=1.2.0&to=1.3.0&launcher=game&via=hand&src=none";

// Builds an update report; the defaults give no counts address, a mirror source and no agent.
orvex::UpdateReport note(const std::string& from, const std::string& to, const std::string& counts = "",
                         bool github = false, const std::string& agent = "")
{
    return {.from = from, .to = to, .counts = counts, .github = github, .agent = agent};
}

TEST_F(FinishedUpdateReport, NotesChoicesAndSourcesGiveTheirLogPrintedLinesAndCounts)
{
    // /failing-count answers 500, the error the failing-count row expects curl to print.
    server().set_control(R"({"/failing-count": {"status": 500}})");
    // Files under served() give /count and /catalog-count an answer, so counts sent there succeed
    // and print nothing.
    kv3test::write_file(served() / "count", "counted");
    kv3test::write_file(served() / "catalog-count", "counted");
    // The https placeholder points where nothing answers, so a count sent there fails with a
    // message that may vary; the trailing "..." compares only this prefix.
    const std::string not_sent = "orvex: count: not sent (...";
    // A taken note, whether finished, unfinished or stale, leaves kind 0. The note's own https
    // counts address is used, never the source's. The check's catalog address wins over the
    // source's. A test run sends nothing, yet still prints the counts-off and no-address lines. A
    // copy without a tag counts nothing and keeps the last version seen.
    const StartCase cases[] = {
        {.name = "a finished update from a github home, counted at the note's address",
         .note = note("1.2.0", "1.3.0", "{https}/count", true),
         .last_version = "1.2.0",
         .source_counts = "{server}/count",
         .finished = "1.2.0 to 1.3.0 (github)",
         .last_version_after = "1.3.0",
         .log = {"finished 1.2.0 to 1.3.0 (github)"},
         .printed = {not_sent},
         .curl_asked = {"{https}/count?kind=update&game=kv9&from=1.2.0&to=1.3.0&launcher=game&via=game&src=github"}},
        {.name = "a finished update the launcher applied from a mirror",
         .note = note("1.2.0", "1.3.0", "{https}/count", false, "launcher"),
         .last_version = "1.4.0",
         .finished = "1.2.0 to 1.3.0 (mirror)",
         .last_version_after = "1.4.0",
         .log = {"finished 1.2.0 to 1.3.0 (mirror)"},
         .printed = {not_sent},
         .curl_asked = {"{https}/count?kind=update&game=kv9&from=1.2.0&to=1.3.0&launcher=launcher&via=launcher&"
                        "src=mirror"}},
        {.name = "a finished update without a counts address in its note",
         .note = note("1.2.0", "1.3.0", "{server}/count"),
         .source_counts = "{server}/count",
         .finished = "1.2.0 to 1.3.0 (mirror)",
         .last_version_after = "1.3.0",
         .log = {"finished 1.2.0 to 1.3.0 (mirror)"}},
        {.name = "a finished update while the counts are off",
         .note = note("1.2.0", "1.3.0", "{https}/count", true),
         .allowed = Allowed::no,
         .finished = "1.2.0 to 1.3.0 (github)",
         .last_version_after = "1.3.0",
         .log = {"finished 1.2.0 to 1.3.0 (github)"},
         .printed = {"orvex: count: the update 1.2.0 to 1.3.0 not sent (the counts are off)"}},
        {.name = "a finished update in a test run",
         .note = note("1.2.0", "1.3.0", "{https}/count", true),
         .test_run = true,
         .finished = "1.2.0 to 1.3.0 (github)",
         .last_version_after = "1.3.0",
         .log = {"finished 1.2.0 to 1.3.0 (github)"}},
        {.name = "an update that did not finish",
         .tag = "v1.2.0",
         .note = note("1.2.0", "1.3.0", "{https}/count"),
         .source_counts = "{server}/count",
         .unfinished = "1.3.0",
         .last_version_after = "1.2.0",
         .log = {"did not finish: 1.2.0 to 1.3.0 (this is 1.2.0)"}},
        {.name = "an update that did not finish, with the helper's words",
         .tag = "v1.2.0",
         .note = note("1.2.0", "1.3.0"),
         .failed = "the old copy could not be moved\r\n \n",
         .unfinished = "1.3.0",
         .last_version_after = "1.2.0",
         .log = {"did not finish: 1.2.0 to 1.3.0 (this is 1.2.0)", "the helper said: the old copy could not be moved"},
         .printed = {"orvex: update: the old copy could not be moved"}},
        {.name = "a failed note of line feeds only",
         .tag = "v1.2.0",
         .note = note("1.2.0", "1.3.0"),
         .failed = "\n\n\n",
         .unfinished = "1.3.0",
         .last_version_after = "1.2.0",
         .log = {"did not finish: 1.2.0 to 1.3.0 (this is 1.2.0)"}},
        {.name = "a retries note of one line",
         .note = note("1.2.0", "1.3.0"),
         .retries = "a\n",
         .finished = "1.2.0 to 1.3.0 (mirror)",
         .last_version_after = "1.3.0",
         .log = {"the helper waited on held files, 1 try failed: a", "finished 1.2.0 to 1.3.0 (mirror)"},
         .printed = {"orvex: update: the helper waited on held files, 1 try failed: a"}},
        {.name = "a retries note of two lines, blank lines and line ends between",
         .note = note("1.2.0", "1.3.0"),
         .retries = "a  \r\n\n \r\nb\r\n",
         .finished = "1.2.0 to 1.3.0 (mirror)",
         .last_version_after = "1.3.0",
         .log = {"the helper waited on held files, 2 tries failed: a; b", "finished 1.2.0 to 1.3.0 (mirror)"},
         .printed = {"orvex: update: the helper waited on held files, 2 tries failed: a; b"}},
        {.name = "a retries note of three lines",
         .note = note("1.2.0", "1.3.0"),
         .retries = "a\nb\nc",
         .finished = "1.2.0 to 1.3.0 (mirror)",
         .last_version_after = "1.3.0",
         .log = {"the helper waited on held files, 3 tries failed: a ... c", "finished 1.2.0 to 1.3.0 (mirror)"},
         .printed = {"orvex: update: the helper waited on held files, 3 tries failed: a ... c"}},
        {.name = "a note older than this copy",
         .note = note("1.1.0", "1.2.0", "{https}/count"),
         .last_version = "1.2.0",
         .last_version_after = "1.3.0"},
        {.name = "a note whose version is no version",
         .note = note("1.2.0", "1.3.x", "{https}/count"),
         .last_version_after = "1.3.0"},
        {.name = "a fresh setup: one install",
         .fresh_setup = true,
         .source_counts = "{server}/count",
         .kind = 1,
         .last_version_after = "1.3.0",
         .server = {std::string("/count") + kInstallQuery}},
        {.name = "a fresh setup with the counts allowed, at the check's address",
         .fresh_setup = true,
         .source_counts = "{server}/count",
         .catalog_counts = "{server}/catalog-count",
         .allowed = Allowed::yes,
         .kind = 1,
         .last_version_after = "1.3.0",
         .server = {std::string("/catalog-count") + kInstallQuery}},
        {.name = "a fresh setup while the counts are off",
         .fresh_setup = true,
         .source_counts = "{server}/count",
         .allowed = Allowed::no,
         .kind = 1,
         .last_version_after = "1.3.0",
         .printed = {"orvex: count: the install not sent (the counts are off)"}},
        {.name = "a fresh setup of a copy the version of which is no version",
         .tag = "v1..3",
         .fresh_setup = true,
         .source_counts = "{server}/count",
         .kind = 1,
         .last_version_after = "1..3",
         .server = {"/count?kind=install&game=kv9&from=&to=1..3&launcher=game&via=game&src=none"}},
        {.name = "a newer version than the last one seen: an update by hand",
         .last_version = "1.2.0",
         .source_counts = "{server}/count",
         .kind = 2,
         .last_version_after = "1.3.0",
         .server = {std::string("/count") + kByHandQuery}},
        {.name = "an update by hand without a counts address",
         .last_version = "1.2.0",
         .kind = 2,
         .last_version_after = "1.3.0",
         .printed = {"orvex: count: the update by hand not sent (no counts address)"}},
        {.name = "an update by hand whose count fails",
         .last_version = "1.2.0",
         .source_counts = "{server}/failing-count",
         .kind = 2,
         .last_version_after = "1.3.0",
         .printed = {"orvex: count: not sent (The requested URL returned error: 500)"},
         .server = {std::string("/failing-count") + kByHandQuery}},
        {.name = "the last version seen is newer: it stays",
         .last_version = "1.5.0",
         .source_counts = "{server}/count",
         .last_version_after = "1.5.0"},
        {.name = "the same version again",
         .last_version = "1.3.0",
         .source_counts = "{server}/count",
         .last_version_after = "1.3.0"},
        {.name = "a copy without a tag",
         .tag = "",
         .fresh_setup = true,
         .last_version = "1.2.0",
         .source_counts = "{server}/count",
         .last_version_after = "1.2.0"},
        {.name = "a test run: an install counted nowhere",
         .fresh_setup = true,
         .source_counts = "{server}/count",
         .test_run = true,
         .kind = 1,
         .last_version_after = "1.3.0"},
        {.name = "a test run without a counts address",
         .last_version = "1.2.0",
         .test_run = true,
         .kind = 2,
         .last_version_after = "1.3.0",
         .printed = {"orvex: count: the update by hand not sent (no counts address)"}},
        {.name = "a test run while the counts are off",
         .fresh_setup = true,
         .source_counts = "{server}/count",
         .allowed = Allowed::no,
         .test_run = true,
         .kind = 1,
         .last_version_after = "1.3.0",
         .printed = {"orvex: count: the install not sent (the counts are off)"}},
    };
    int row = 0;
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own folder, so no note, work file or choice leaks from one row into
        // the next.
        const fs::path top = folder() / ("row" + std::to_string(row++));
        const fs::path user = top / "user";
        // A fresh unanswered https address for each row fills the "{https}" placeholders.
        const std::string https = unanswered_https("");
        orvex::sdl::UpdateSource s = source(top / "base");
        s.tag = c.tag;
        s.allow_file = false;
        s.counts_address = filled(c.source_counts, https);
        if (c.allowed != Allowed::unset) {
            // The callback holds the row by reference; the row outlives the source, which is
            // rebuilt on each pass.
            s.counts_allowed = [&c] { return c.allowed == Allowed::yes; };
        }
        if (c.note) {
            orvex::UpdateReport filled_note = *c.note;
            filled_note.counts = filled(filled_note.counts, https);
            ASSERT_TRUE(orvex::write_update_report(user.string(), filled_note));
        }
        const fs::path work = work_in(top / "base");
        // The work folder is made by the code under test only when a helper note must be placed in
        // it, and it must land where work_in says.
        if (c.retries || c.failed) {
            ASSERT_EQ(orvex::sdl::update_work_folder(s.work_base, s, nullptr), work.string());
        }
        // Blank lines and trailing blanks or CRs are dropped from the retries note. One line is
        // quoted as "1 try", two are joined by "; ", and three are cut to first "..." last.
        if (c.retries) {
            kv3test::write_file(work / orvex::kUpdateRetriesNoteName, *c.retries);
        }
        // The failed note is trimmed of trailing blanks and line ends; a note of line feeds only
        // adds nothing to the log or the output.
        if (c.failed) {
            kv3test::write_file(work / orvex::kUpdateFailedNoteName, *c.failed);
        }
        if (c.fresh_setup) {
            ASSERT_TRUE(orvex::write_first_setup_note(user.string()));
        }
        if (!c.last_version.empty()) {
            orvex::UpdateChoices choices;
            choices.last_check = 77;
            choices.last_version = c.last_version;
            ASSERT_TRUE(orvex::write_update_choices(user.string(), choices));
        }
        // HEXFALL_KIT_TEST is "1" only in test-run rows and unset in all others.
        kv3test::EnvVar test_run("HEXFALL_KIT_TEST", c.test_run ? std::optional<std::string>("1") : std::nullopt);
        // Snapshots of the requests and curl calls so far, so only this row's traffic is compared.
        const std::size_t asked_before = server().requests().size();
        const std::size_t args_before = args_size();

        testing::internal::CaptureStdout();
        // The preset shows whether report_finished_update wrote finished or left it alone.
        std::string finished = "left from before";
        // note_read starts opposite to its expected value, so the check below proves the call sets
        // it both ways.
        bool note_read = !c.note;
        const std::string unfinished =
            orvex::sdl::report_finished_update(s, user.string(), {}, &finished, &note_read);
        // The count runs after the report and takes its note_read. A read note stops the start
        // count, and the check's address is filled like the others.
        const int kind = orvex::sdl::send_start_count(s, user.string(), filled(c.catalog_counts, https), note_read, {});
        const std::string printed = testing::internal::GetCapturedStdout();

        EXPECT_EQ(unfinished, c.unfinished);
        // Rows with nothing finished expect the preset text unchanged.
        EXPECT_EQ(finished, c.finished.empty() ? "left from before" : c.finished);
        EXPECT_EQ(note_read, c.note.has_value());
        EXPECT_EQ(kind, c.kind);
        const orvex::UpdateChoices after = orvex::read_update_choices(user.string());
        EXPECT_EQ(after.last_version, c.last_version_after);
        // The start may change last_version but must keep last_check: 77 where choices were
        // written, 0 where there was no file.
        EXPECT_EQ(after.last_check, c.last_version.empty() ? 0 : 77);
        EXPECT_EQ(log_entries(user), c.log);
        expect_lines(lines_of(printed), c.printed);
        EXPECT_EQ(queries_since(asked_before), c.server);
        // The expected curl addresses are the rows' own, with placeholders filled, followed by
        // every count the server saw.
        std::vector<std::string> curl_asked;
        for (const std::string& address : c.curl_asked) {
            curl_asked.push_back(filled(address, https));
        }
        // The server's counts went through curl too.
        for (const std::string& request : c.server) {
            curl_asked.push_back(server().url(request));
        }
        EXPECT_EQ(curl_addresses(args_before), curl_asked);
        // Every note is read once; no work file stays.
        EXPECT_FALSE(fs::exists(user / orvex::kUpdateReportName));
        EXPECT_FALSE(fs::exists(user / orvex::kFirstSetupNoteName));
        // After a start the work folder holds only the download note; the helper's retries and
        // failed notes are gone.
        if (fs::exists(work)) {
            EXPECT_EQ(names_in(work), std::vector<std::string>{"orvex-update-download.txt"});
        }
    }
}

TEST_F(FinishedUpdateReport, AStopCancelsTheCountUnderWay)
{
    // The count may take a minute and stalls for an hour: only the stop ends it.
    orvex::KitSettings settings;
    // A 60-second count limit; the 50-second bound below shows that the stop, not this limit,
    // ended the wait.
    settings.count_seconds = 60;
    orvex::set_kit_settings(settings);
    // The server sends nothing and holds /count open for an hour, so only a cancel can end the
    // request early.
    server().set_control(R"({"/count": {"stall_after": 0, "stall_seconds": 3600}})");
    kv3test::write_file(served() / "count", "counted");
    const fs::path user = folder() / "user";
    orvex::sdl::UpdateSource s = source(folder() / "base");
    s.tag = "v1.3.0";
    s.counts_address = server().url("/count");
    orvex::UpdateChoices choices;
    choices.last_version = "1.2.0";
    ASSERT_TRUE(orvex::write_update_choices(user.string(), choices));
    std::atomic<bool> stop{false};
    // Sets stop once the server has seen the update count, or after 10 seconds, so the cancel
    // lands while curl is waiting.
    std::thread stopper([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server().requested("/count", "kind=update") && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        stop = true;
    });

    testing::internal::CaptureStdout();
    const auto started = std::chrono::steady_clock::now();
    // Last version 1.2.0 against tag v1.3.0 makes an update by hand; the callback lets the count
    // run until stop is set.
    const int kind = orvex::sdl::send_start_count(s, user.string(), "", false, [&] { return !stop; });
    const auto took = std::chrono::steady_clock::now() - started;
    const std::string printed = testing::internal::GetCapturedStdout();
    stopper.join();

    // The kind stays 2 even though the count was canceled.
    EXPECT_EQ(kind, 2);
    EXPECT_LT(took, std::chrono::seconds(50)) << "only the count's own limit takes this long";
    EXPECT_EQ(printed, "orvex: count: not sent (canceled)\n");
    // A canceled count leaves no work file beside the download note.
    EXPECT_EQ(names_in(work_in(folder() / "base")), std::vector<std::string>{"orvex-update-download.txt"});
    EXPECT_EQ(queries_since(0), std::vector<std::string>{std::string("/count") + kByHandQuery});
}

}  // namespace
