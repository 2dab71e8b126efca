// CHECK MY FILES: a check of real folders against records the kit wrote,
// through the menu, read back as the page's lines and the log's.
#include "check_fixture.h"
#include "orvex/menu/check/check_lines.h"

#include <stdexcept>

namespace {

using CheckTest = menutest::CheckTest;
using orvex::sdl::CheckResult;

// The page below its button: "! " before a problem line, "  " before a
// plain one, "> " before advice.
std::vector<std::string> page_of(const std::vector<CheckResult>& results, int listed, const std::string& game)
{
    // Builds the page as the tests read it: the lines of every result in turn, each cut to
    // `listed` problem files by check_result_lines, and then the advice for all results at once,
    // so advice lines always come last.
    std::vector<std::string> page;
    for (const CheckResult& result : results) {
        for (const orvex::sdl::CheckLine& line : orvex::sdl::check_result_lines(result, listed)) {
            // The two-character mark tells problem lines from plain ones without comparing
            // colours.
            page.push_back((line.problem ? "! " : "  ") + line.text);
        }
    }
    // Advice is asked for once over the whole set, not per result; with "Sample Quest" as the
    // game, kProgramAdvice below names it where an empty name gives "the game".
    for (const std::string& advice : orvex::sdl::check_advice(results, game)) {
        page.push_back("> " + advice);
    }
    return page;
}

// Appended straight to a label, as in "The program" + kNoRecord; such a line is plain, not a
// problem.
const char* const kNoRecord = ": no record of these files to check them against (a development build, or files "
                              "installed before records were kept).";
// Written with the "> " mark page_of puts before advice, so it drops into an expected page as it
// stands.
const char* const kGameFilesAdvice = "> To put the game files right, GAME FILES' CHANGE installs them again.";
const char* const kProgramAdvice =
    "> To put the program right, install Sample Quest again over this copy, from its release page.";

// What a case sets up, and what the check must say of it.
struct Arranged {
    // Empty when the case checks no program folder; check_hooks is given it as it is.
    std::string program;
    std::string game_files;
    // Left empty when the case has no own check; the loop copies it into own_check_hook either
    // way.
    std::function<std::vector<std::string>()> own_check;
    // Set as the kit's check_listed before the check, and passed to page_of too, so both sides cap
    // the list alike.
    int listed = 6;
    std::vector<std::string> page;
    // The loop puts "menu: checking the files" in front before comparing.
    std::vector<std::string> log;  // after "menu: checking the files"
};

struct CheckCase {
    const char* name;
    // Called with the case's name, which also names its folder, so no two cases share files.
    std::function<Arranged(CheckTest&, const std::string&)> arrange;
};

TEST_F(CheckTest, VerdictsOnThePageAndInTheLog)
{
    // One file sits in a subfolder so the listed paths show their folder part.
    const std::map<std::string, std::string> three = {{"a.dat", "alpha"}, {"b.dat", "beta"}, {"sub/c.dat", "gamma"}};
    // Counted over all cases, to show the own check is run only for game files with no record.
    int own_calls = 0;
    const std::vector<CheckCase> cases = {
        {"all as installed",
         [&](CheckTest& t, const std::string& name) {
             Arranged a;
             a.game_files = t.files(name, three);
             record(a.game_files);
             a.page = {"  The game files: all 3 files are as they were installed."};
             a.log = {"menu: check: The game files: 3 as installed, 0 changed, 0 missing"};
             return a;
         }},
        {"one changed",
         [&](CheckTest& t, const std::string& name) {
             Arranged a;
             a.game_files = t.files(name, three);
             record(a.game_files);
             kv3test::write_file(std::filesystem::path(a.game_files) / "b.dat", "beta, edited");
             // Three files, one rewritten: 2 as installed and 1 changed, as the log line says.
             a.page = {"! The game files: 1 file changed.", "!     b.dat (changed)", kGameFilesAdvice};
             a.log = {"menu: check: The game files: 2 as installed, 1 changed, 0 missing",
                      "menu: check: changed: b.dat"};
             return a;
         }},
        {"two missing",
         [&](CheckTest& t, const std::string& name) {
             Arranged a;
             a.game_files = t.files(name, three);
             record(a.game_files);
             std::filesystem::remove(std::filesystem::path(a.game_files) / "a.dat");
             std::filesystem::remove(std::filesystem::path(a.game_files) / "sub/c.dat");
             a.page = {"! The game files: 2 missing.", "!     a.dat (missing)", "!     sub/c.dat (missing)",
                       kGameFilesAdvice};
             a.log = {"menu: check: The game files: 1 as installed, 0 changed, 2 missing",
                      "menu: check: missing: a.dat", "menu: check: missing: sub/c.dat"};
             return a;
         }},
        {"two changed and one missing, in the program",
         [&](CheckTest& t, const std::string& name) {
             Arranged a;
             a.program = t.files(name, three);
             record(a.program);
             kv3test::write_file(std::filesystem::path(a.program) / "a.dat", "ALPHA");
             // Emptying a file counts as a change, not as missing.
             kv3test::write_file(std::filesystem::path(a.program) / "sub/c.dat", "");
             std::filesystem::remove(std::filesystem::path(a.program) / "b.dat");
             // On the page, changed files come before missing ones.
             a.page = {"! The program: 2 files changed, 1 missing.", "!     a.dat (changed)",
                       "!     sub/c.dat (changed)", "!     b.dat (missing)", kProgramAdvice};
             a.log = {"menu: check: The program: 0 as installed, 2 changed, 1 missing",
                      "menu: check: changed: a.dat", "menu: check: changed: sub/c.dat",
                      "menu: check: missing: b.dat"};
             return a;
         }},
        {"nine problems, six listed",
         [&](CheckTest& t, const std::string& name) {
             Arranged a;
             std::map<std::string, std::string> nine;
             // Ten files, each holding its own name; "ok" is never touched, so it is the one left
             // as installed.
             for (const char* file : {"c1", "c2", "c3", "c4", "c5", "m1", "m2", "m3", "m4", "ok"}) {
                 nine[file] = file;
             }
             a.game_files = t.files(name, nine);
             record(a.game_files);
             const std::filesystem::path top(a.game_files);
             a.page = {"! The game files: 5 files changed, 4 missing."};
             a.log = {"menu: check: The game files: 1 as installed, 5 changed, 4 missing"};
             for (const char* file : {"c1", "c2", "c3", "c4", "c5"}) {
                 kv3test::write_file(top / file, "changed");
                 a.page.push_back(std::string("!     ") + file + " (changed)");
                 a.log.push_back(std::string("menu: check: changed: ") + file);
             }
             for (const char* file : {"m1", "m2", "m3", "m4"}) {
                 std::filesystem::remove(top / file);
                 a.log.push_back(std::string("menu: check: missing: ") + file);
             }
             // With listed at 6, the five changed files and m1 fill the page; 9 problems less 6
             // listed leaves "and 3 more", while the log keeps all nine.
             a.page.push_back("!     m1 (missing)");
             a.page.push_back("!     and 3 more (the log lists them all)");
             a.page.push_back(kGameFilesAdvice);
             return a;
         }},
        {"a record that cannot be read",
         [&](CheckTest& t, const std::string& name) {
             Arranged a;
             // No record() here: the manifest is a plain text file that fails to parse, and the
             // page names its full path.
             a.game_files = t.files(name, {{"a.dat", "alpha"}, {orvex::kManifestName, "not a record\n"}});
             const std::string manifest = (std::filesystem::path(a.game_files) / orvex::kManifestName).string();
             a.page = {"! The game files: " + manifest + " is not a list of files and their sums.", kGameFilesAdvice};
             // The log line is the page's sentence without its closing period.
             a.log = {"menu: check: The game files: " + manifest + " is not a list of files and their sums"};
             return a;
         }},
        {"no record, the game's own check finding problems",
         [&](CheckTest& t, const std::string& name) {
             Arranged a;
             a.game_files = t.files(name, three);
             a.own_check = [&own_calls] {
                 ++own_calls;
                 return std::vector<std::string>{"music.pak is too old", "maps/ is empty", "no voices"};
             };
             // Three problems with two listed: two lines and "and 1 more".
             a.listed = 2;
             a.page = {"! The game files: 3 problems, by the game's own check.", "!     music.pak is too old",
                       "!     maps/ is empty", "!     and 1 more (the log lists them all)", kGameFilesAdvice};
             a.log = {"menu: check: The game files: the game's own check, problems: 3",
                      "menu: check: music.pak is too old", "menu: check: maps/ is empty", "menu: check: no voices"};
             return a;
         }},
        {"no record, the game's own check throwing",
         [&](CheckTest& t, const std::string& name) {
             Arranged a;
             a.game_files = t.files(name, three);
             // A throw becomes one problem whose text carries the exception's message.
             a.own_check = [&own_calls]() -> std::vector<std::string> {
                 ++own_calls;
                 throw std::runtime_error("the disc is gone");
             };
             a.page = {"! The game files: 1 problem, by the game's own check.",
                       "!     the game's own check failed: the disc is gone", kGameFilesAdvice};
             a.log = {"menu: check: The game files: the game's own check, problems: 1",
                      "menu: check: the game's own check failed: the disc is gone"};
             return a;
         }},
        {"the program without a record, never the game's own check",
         [&](CheckTest& t, const std::string& name) {
             Arranged a;
             // Two folders: the program has no record, the game files have one.
             a.program = t.files(name + "-program", three);
             a.game_files = t.files(name + "-files", three);
             record(a.game_files);
             // Never called here; expected_own_calls stays as it was because this case has a
             // program folder.
             a.own_check = [&own_calls] {
                 ++own_calls;
                 return std::vector<std::string>{"not asked"};
             };
             a.page = {std::string("  The program") + kNoRecord,
                       "  The game files: all 3 files are as they were installed."};
             a.log = {"menu: check: The program: no record",
                      "menu: check: The game files: 3 as installed, 0 changed, 0 missing"};
             return a;
         }},
        {"no record and no own check",
         [&](CheckTest& t, const std::string& name) {
             Arranged a;
             a.game_files = t.files(name, three);
             a.page = {std::string("  The game files") + kNoRecord};
             a.log = {"menu: check: The game files: no record"};
             return a;
         }},
    };
    // Raised only for cases with an own check and no program folder, and compared after each case.
    int expected_own_calls = 0;
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Arranged a = c.arrange(*this, c.name);
        // A fresh menu each case, so no result or running check carries over.
        orvex::sdl::MenuHooks made = check_hooks(a.program, a.game_files);
        made.own_check_hook = a.own_check;
        make_menu(std::move(made));
        orvex::KitSettings settings;
        settings.check_listed = a.listed;
        orvex::set_kit_settings(settings);
        // Cleared so check_lines sees only this case's log.
        lines.clear();
        // Started without pressing a button, so the page's layout plays no part.
        state().start_check();
        ASSERT_TRUE(finish_check());
        std::vector<std::string> log = {"menu: checking the files"};
        log.insert(log.end(), a.log.begin(), a.log.end());
        EXPECT_EQ(check_lines(), log);
        EXPECT_EQ(page_of(state().files_check->results, orvex::kit_settings().check_listed, "Sample Quest"), a.page);
        // In each case taken here the own check found problems or threw, so no manifest may
        // appear.
        if (a.own_check && a.program.empty()) {
            ++expected_own_calls;
            // An own check that found problems leaves no record behind it.
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(a.game_files) / orvex::kManifestName));
        }
        EXPECT_EQ(own_calls, expected_own_calls);
    }
}

TEST_F(CheckTest, AGameOwnCleanCheckLeavesARecordForTheNextCheck)
{
    // Thumbs.db is the file the record must leave out.
    const std::string game_files = files("game", {{"a.dat", "alpha"}, {"b.dat", "beta"}, {"Thumbs.db", "x"}});
    int own_calls = 0;
    orvex::sdl::MenuHooks made = check_hooks("", game_files);
    made.own_check_hook = [&own_calls] {
        ++own_calls;
        // An empty list means no problems, which is what lets a record be written.
        return std::vector<std::string>{};
    };
    // The entry is lowercase while the file is "Thumbs.db", yet the record below must still omit
    // it.
    made.leave_out = {{"thumbs.db", ""}};
    make_menu(std::move(made));
    state().start_check();
    ASSERT_TRUE(finish_check());
    EXPECT_EQ(page_of(state().files_check->results, 6, "Sample Quest"),
              (std::vector<std::string>{"  The game files: as they should be, by the game's own check. A record of "
                                        "them is kept now for later checks."}));
    EXPECT_EQ(check_lines(), (std::vector<std::string>{
                                 "menu: checking the files",
                                 "menu: check: The game files: the game's own check, problems: 0, record written"}));
    // The record leaves out what the game leaves out.
    const std::string text = kv3test::read_file(std::filesystem::path(game_files) / orvex::kManifestName);
    EXPECT_NE(text.find("a.dat"), std::string::npos);
    // Looked for with the file's own capitalisation, as it would be written.
    EXPECT_EQ(text.find("Thumbs.db"), std::string::npos);

    // The next check goes by the record, and finds what changed since.
    kv3test::write_file(std::filesystem::path(game_files) / "b.dat", "beta, edited");
    lines.clear();
    state().start_check();
    ASSERT_TRUE(finish_check());
    // Still one call: the second check went by the record the first one wrote.
    EXPECT_EQ(own_calls, 1);
    EXPECT_EQ(check_lines(), (std::vector<std::string>{
                                 "menu: checking the files",
                                 "menu: check: The game files: 1 as installed, 1 changed, 0 missing",
                                 "menu: check: changed: b.dat"}));
}

TEST_F(CheckTest, AFailedRecordWriteOnlyLeavesTheRecordSentenceOut)
{
    // A game files folder that is a file: no record can be made in it.
    const std::filesystem::path top = folder("not-a-folder");
    // Writing a file at the folder's path makes the folder a file, so the record write must fail.
    kv3test::write_file(top, "a file");
    orvex::sdl::MenuHooks made = check_hooks("", top.string());
    made.own_check_hook = [] { return std::vector<std::string>{}; };
    make_menu(std::move(made));
    state().start_check();
    ASSERT_TRUE(finish_check());
    // As clean as the case above, but the sentence about keeping a record is gone and no advice
    // follows.
    EXPECT_EQ(page_of(state().files_check->results, 6, ""),
              (std::vector<std::string>{"  The game files: as they should be, by the game's own check."}));
    // Only the last line is compared: the ", record written" tail is absent.
    EXPECT_EQ(check_lines().back(), "menu: check: The game files: the game's own check, problems: 0");
}

TEST(CheckLines, ProgressAndTheAdvicesWords)
{
    // With a total of 0 no count is shown, only the label and "...".
    EXPECT_EQ(orvex::sdl::check_progress_line("The program", 0, 0), "The program...");
    EXPECT_EQ(orvex::sdl::check_progress_line("The game files", 3, 10), "The game files: 3 of 10 files");
    CheckResult program;
    program.label = "The program";
    // Marked as found with one file missing, which is enough to call for the program's advice.
    program.files.found = true;
    program.files.missing = {"x"};
    // With an empty game name, the advice says "the game".
    EXPECT_EQ(orvex::sdl::check_advice({program}, ""),
              (std::vector<std::string>{
                  "To put the program right, install the game again over this copy, from its release page."}));
    // A cancelled record check is no verdict on the files.
    program.files.cancelled = true;
    // The same result, now cancelled, gets no advice at all.
    EXPECT_TRUE(orvex::sdl::check_advice({program}, "").empty());
}

} // namespace
