// The setup window's buttons, picks and finished jobs, one table: each row
// starts a headless Screen of the sample game, presses buttons, hands the
// picker's answers over and takes its jobs, which run for real on the
// sample game's files, another game's copy in the family folder and
// downloads from the test HTTP server. Then the screen, its status, its
// buttons, the log and the files are what the player would see.
#include "orvex/setup/screen/screen.h"

#include "orvex/checks/sha256.h"
#include "orvex/originals/shared_original.h"
#include "orvex/setup/words/source_words.h"
#include "orvex/update/originals/original_work_folder.h"
#include "tests/orvex/setup/needs_setup_fixture.h"
#include "tests/orvex/setup/screen_fixture.h"
#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/folder_fixture.h"
#include "tests/support/kit_sample_game.h"
#include "tests/support/zip_maker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

using orvex::sdl::ButtonId;
using orvex::sdl::JobKind;
using orvex::sdl::Screen;
using State = orvex::sdl::Screen::State;
using setup_screen_test::wait_until;

// Declared ahead because Step and Row hold functions taking a SetupActions&, and the fixture
// itself is defined only after the helpers that build those steps.
class SetupActions;

// One thing done to the Screen: a press, a picker's answer, waiting for the
// job to end, taking it, or anything else.
struct Step {
    // The kind decides which fields play() reads. A press uses id. A pick uses id and path. A run
    // uses the function. A wait and a take use none of them, so their id stays 0 and their path
    // stays empty.
    enum class Kind { press, pick, wait, take, run } kind = Kind::run;
    // For a press, a ButtonId cast to int, or a raw row-button id. The needs rows' ids seen in the
    // table are 100 plus 8 per row plus the button: 0 DOWNLOAD, 1 SEARCH AGAIN, 2 PICK A FOLDER, 3
    // PICK A FILE. So 102 is row 0's PICK A FOLDER and 111 is row 1's PICK A FILE. For a pick, it
    // is the pick's purpose: 10 for the game's copy, 34 for CHANGE FOLDER, or the row's button id.
    std::int32_t id = 0;
    // "{t}" and "{home}" stand for the test's folders.
    std::string path;
    // play() calls this for a run step without checking it, so every Kind::run step must hold a
    // function.
    std::function<void(SetupActions&, Screen&)> run;
};

// Aggregate order is kind, id, path, run, so the path and the function stay empty for a press.
Step press(std::int32_t id)
{
    return {Step::Kind::press, id, {}, {}};
}
// Lets the table press named buttons and raw ids such as 104 or -5 through the same int path.
Step press(ButtonId id)
{
    return press(static_cast<std::int32_t>(id));
}
// The path is filled only when play() reaches the step, so it may name files that earlier steps
// create under {t}.
Step pick(std::int32_t id, std::string path)
{
    return {Step::Kind::pick, id, std::move(path), {}};
}
// Waits for the job to end but leaves it untaken, so a later press meets a finished job that is
// still on the screen.
Step wait_job()
{
    return {Step::Kind::wait, 0, {}, {}};
}
// play() waits up to 20 for the job's done flag and then calls take_work. That may start the next
// job, which a following take then ends.
Step take()
{
    return {Step::Kind::take, 0, {}, {}};
}
// Used for checks between steps and for setup that has to happen after the Screen exists.
Step run(std::function<void(SetupActions&, Screen&)> what)
{
    return {Step::Kind::run, 0, {}, std::move(what)};
}

using Setup = std::function<void(SetupActions&)>;
using Ready = std::function<void(SetupActions&, Screen&)>;

// One table entry. The rows use aggregate initialization, so the members' order is the order the
// table lists its values in.
struct Row {
    // Passed to SCOPED_TRACE, so a failed expectation names the row.
    const char* what;
    // Before the Screen is made: files, the game, the options.
    Setup start;
    // The Screen as the row finds it: its state, fields and first lay-out.
    Ready ready;
    // Run in order after the log is cleared, so only lines logged by the steps count for logged
    // and not_logged.
    std::vector<Step> steps;
    // Compared with the Screen's state once every step has run.
    State state;
    // Filled like the paths before it is compared, so it may hold {t}, {home}, {dl} or {pick}.
    std::string status;
    // Whether the status is shown as news (true) or as a problem (false).
    bool good;
    // The labels of the buttons, joined by ", ".
    std::string buttons;
    // Log lines of the steps, in this order (others may come between).
    std::vector<std::string> logged;
    // Each must be absent as an exact line after filling. Unlike logged, a trailing "*" is not a
    // prefix match here.
    std::vector<std::string> not_logged;
    // Files (relative to the test's folder) there and not there at the end.
    std::vector<std::string> present;
    // Paths that must not exist when the row ends, for example a download that leaving or taking
    // over must remove.
    std::vector<std::string> absent;
    // -1: the run goes on; else it ended with this outcome.
    int ends = -1;
    // Runs last, after every shared expectation, for fields no other member covers.
    std::function<void(SetupActions&, Screen&)> check;
};

// The separator placed between the parts of a job's subtitle, for example between the source's
// note and its size.
constexpr const char* kDot = "  \xC2\xB7  ";

// A table-driven fixture. reset() empties the folders, play() builds a Screen, runs a row's steps
// and compares the result, and the helpers below give the rows' start and ready functions their
// files.
class SetupActions : public setup_needs_test::NeedsSetupTest {
public:
    // The rows' steps reach these.
    using NeedsSetupTest::family;
    using NeedsSetupTest::game;
    using NeedsSetupTest::home;
    using NeedsSetupTest::lines;
    using NeedsSetupTest::make_need_zip;
    using NeedsSetupTest::options;
    using NeedsSetupTest::server;

    // The test's own files go here.
    fs::path t() const { return folder() / "t"; }

    // Replaces every placeholder in turn. The search resumes after the inserted value, so a value
    // that itself holds a placeholder cannot make the loop run forever. For example, "{t}/copy"
    // becomes the test folder's "t" path followed by "/copy".
    std::string fill(std::string text) const
    {
        // {pick} takes the words that describe what to pick for this game, so the status texts in
        // the table follow the game built for the row.
        const std::pair<std::string, std::string> names[] = {
            {"{t}", t().string()},
            {"{home}", home().string()},
            {"{dl}", downloads().string()},
            {"{pick}", orvex::sdl::detail::pick_text(game)},
        };
        for (const auto& [name, value] : names) {
            // Each find starts after the value just written, not at its start.
            for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
                text.replace(at, name.size(), value);
            }
        }
        return text;
    }

    // An installed copy of the sample game in t/`name`, with `version` (none
    // when empty).
    std::string copy(const std::string& name, const std::string& version) const
    {
        // The key file's text carries the version, which the look reads; the found plate then says
        // "version 1.2".
        kv3test::write_file(t() / name / kv3test::kSampleKeyFile, kv3test::sample_file_text(version));
        kv3test::write_file(t() / name / kv3test::kSampleProgram, kv3test::kSampleProgramText);
        // Returned so a row can hand the copy's folder to a find hook or to in_use.
        return (t() / name).string();
    }

    // The sample game's download "sample.zip" on the server: an installed
    // copy, version 1.2, in a folder of the game's name. Offered through
    // `offer`.
    orvex::OriginalSource served_download()
    {
        // The trailing slash makes the first zip entry a folder, so the archive unpacks into a
        // folder named after the game, as an installed copy does.
        const std::string folder_name = std::string(kv3test::kSampleFolderName) + "/";
        // Inside EXPECT_TRUE, a zip that could not be made is reported, but the row still goes on
        // to fail on what follows.
        EXPECT_TRUE(kv3test::make_zip(served() / "sample.zip",
                                      {{folder_name, ""},
                                       {folder_name + kv3test::kSampleKeyFile, kv3test::sample_file_text("1.2")},
                                       {folder_name + kv3test::kSampleProgram, kv3test::kSampleProgramText}}));
        // The offer points at the test server's address for the zip. Its note reads "the maker's
        // site", which the download job's subtitle shows as "From the maker's site".
        return source_of(served() / "sample.zip", server().url("/sample.zip"), "the maker's site");
    }

    // The game knows the download's files, and another game of the family
    // ("other", in the family folder) set up a copy of it: with
    // `altered`, its key file changed since.
    void shared_download(bool altered)
    {
        // Setting offer makes play() hand it to the Screen as s.offered.
        offer = served_download();
        // The same bytes as inside the served zip, so the hashes recorded below match the
        // download's files.
        const std::vector<std::pair<std::string, std::string>> files = {
            {kv3test::kSampleKeyFile, kv3test::sample_file_text("1.2")},
            {kv3test::kSampleProgram, kv3test::kSampleProgramText}};
        // The game learns which files the download with this sha256 holds. That is what lets
        // DOWNLOAD copy from another game's copy instead of fetching it.
        orvex::SourceFiles source{offer.sha256, "Sample Download", {}};
        for (const auto& [name, bytes] : files) {
            // Each file is recorded with its sha256 in hex and its size in bytes.
            source.files.push_back({name, orvex::sha256_hex(bytes.data(), bytes.size()), bytes.size()});
        }
        game.sources = {source};
        const fs::path other = family() / "other";
        // Marks "other" in the family folder as another game's folder.
        kv3test::write_file(other / "rewrought-game-folder.txt", "# mark\ngame=other\n");
        for (const auto& [name, bytes] : files) {
            // The other game's copy lies in its install folder, which the log names as
            // "{home}/Hexfall/other/install".
            kv3test::write_file(other / "install" / name, bytes);
        }
        if (altered) {
            // The key file now holds version 9.9, so its hash no longer matches the recorded one.
            // The altered rows expect the copy to be skipped and the download to follow.
            kv3test::write_file(other / "install" / kv3test::kSampleKeyFile, kv3test::sample_file_text("9.9"));
        }
        // Records which download the copy came from, by the offer's sha256, next to the copied
        // files.
        kv3test::write_file(other / "install" / "rewrought-source.txt", "sha256=" + offer.sha256 + "\n");
    }

    // A served zip of needed game `key`'s files offered to needs row `row`.
    // A needs ask that answered made the needs work folder.
    void offer_need(Screen& s, std::uint64_t row, const std::string& key, const std::string& name)
    {
        // The served zip's source becomes the row's only source. This replaces whatever the row
        // had before.
        s.rows[row].sources = {serve_need_zip(key, name)};
        // Only the first offer makes the folder. A second offer on another row reuses it, as one
        // needs answer covers every row.
        if (s.needs_folder.empty()) {
            std::string why;
            // The folder is named after the game's key plus "-needs" inside the download folder.
            // On failure it comes back empty and why holds the reason.
            s.needs_folder = orvex::sdl::original_work_folder(s.options.download_folder, s.game->key + "-needs", &why);
            // An assertion in a void helper ends only this helper, not the row, so the row then
            // fails on what follows.
            ASSERT_FALSE(s.needs_folder.empty()) << why;
        }
    }

    // Needed game `key`'s files in `folder`.
    static void need_files(const fs::path& folder, const std::string& key)
    {
        // The marker file the needed game is recognized by, written where a search or a pick is
        // meant to find it.
        kv3test::write_file(folder / kv3test::sample_need_key_file(key), key + " 1.0\n");
    }

    // Back to an empty test folder, the sample game without needs and the
    // fixture's options.
    void reset()
    {
        // The Screen goes first, so its end can take its work folders away before the folders
        // below are emptied.
        screen.reset();
        // Ends the previous row's ORVEX_SETUP_FILES_TO, so no row inherits another row's install
        // folder.
        files_to.reset();
        // Each folder is removed and made again empty. A row therefore sees only what its own
        // start and ready functions write.
        for (const fs::path& gone : {t(), home(), folder() / "data", downloads(), served()}) {
            fs::remove_all(gone);
            fs::create_directories(gone);
        }
        fs::create_directories(t() / "program");
        // An empty control ends the stalls and statuses that earlier rows set on the server.
        server().set_control("{}");
        game = kv3test::sample_game();
        // The options are rebuilt from scratch, so may_play, in_use and in_use_words set by one
        // row don't reach the next.
        options = {};
        options.headless = true;
        options.download_folder = downloads().string();
        options.files_folder = (t() / "files").string();
        options.program_folder = (t() / "program").string();
        // With no URL in offer, play() offers no download unless the row's start sets one.
        offer = {};
    }

    // Runs one row: a fresh start, the Screen, the steps, then state, status, buttons, log, files,
    // outcome and the row's own check.
    void play(const Row& row)
    {
        // Counts the results recorded so far in this test. A failed expectation in this row adds
        // to the count, and the end compares it to print the log only for a failing row.
        const int failures = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        reset();
        if (row.start) {
            // Runs before the Screen exists, so changes to game and options reach its constructor.
            row.start(*this);
        }
        Screen& s = make_screen();
        // The rows built from the game's needs are dropped. Rows that need rows resize them, as
        // needs_screen does.
        s.rows.clear();
        if (!offer.url.empty()) {
            s.offered = {offer};
        }
        // The first lay-out makes the buttons before ready and the steps press them. A ready
        // function that changes state lays out again itself.
        s.lay_out();
        if (row.ready) {
            row.ready(*this, s);
        }
        // Lines logged while making the Screen and in ready are dropped, so logged and not_logged
        // concern the steps alone.
        lines.clear();
        for (const Step& step : row.steps) {
            switch (step.kind) {
            // The int goes back to ButtonId unchanged, so ids no button carries reach activate as
            // they are.
            case Step::Kind::press: s.activate(static_cast<ButtonId>(step.id)); break;
            case Step::Kind::pick: s.take_pick(step.id, fill(step.path)); break;
            // A wait with no job fails the row at once, and so does a job not done within 20.
            case Step::Kind::wait:
                ASSERT_TRUE(s.work);
                ASSERT_TRUE(wait_until([&s] { return s.work->done.load(); }, 20));
                break;
            case Step::Kind::take:
                // The message says the step found no job to take, rather than one that never
                // ended.
                ASSERT_TRUE(s.work) << "no job to take";
                ASSERT_TRUE(wait_until([&s] { return s.work->done.load(); }, 20));
                s.take_work();
                break;
            case Step::Kind::run: step.run(*this, s); break;
            }
        }
        EXPECT_EQ(s.state, row.state);
        EXPECT_EQ(s.status, fill(row.status));
        EXPECT_EQ(s.status_good, row.good);
        std::string labels;
        for (const orvex::sdl::Button& button : s.buttons) {
            labels += (labels.empty() ? "" : ", ") + button.label;
        }
        EXPECT_EQ(labels, fill(row.buttons));
        // Logged lines must come in the listed order. Each search starts just after the previous
        // match, and other lines may come between.
        auto from = lines.begin();
        for (const std::string& wanted : row.logged) {
            // A line ending in "*" is matched by its start.
            const std::string line = fill(wanted);
            // For example, "needs: Sample Music not installed: *" matches any line starting with
            // that text, whatever reason follows.
            const bool start = line.ends_with("*");
            const std::string head = start ? line.substr(0, line.size() - 1) : line;
            const auto at = std::find_if(from, lines.end(), [&](const std::string& logged) {
                return start ? logged.starts_with(head) : logged == head;
            });
            // The failure message names the line that was not found after the earlier matches.
            EXPECT_NE(at, lines.end()) << "not logged in order: " << line;
            // A line that is not found leaves the position where it was, so the lines after it are
            // still looked for.
            from = at == lines.end() ? from : at + 1;
        }
        for (const std::string& unwanted : row.not_logged) {
            // The search covers the whole log, so a line logged anywhere during the steps fails
            // the row.
            EXPECT_EQ(std::find(lines.begin(), lines.end(), fill(unwanted)), lines.end()) << fill(unwanted);
        }
        for (const std::string& file : row.present) {
            // The paths are filled first, so a row names them as {t}/..., {home}/... or {dl}/....
            EXPECT_TRUE(fs::exists(fill(file))) << fill(file);
        }
        for (const std::string& file : row.absent) {
            EXPECT_FALSE(fs::exists(fill(file))) << fill(file);
        }
        // A row with ends at -1 must leave the run going. The outcome is read only when the run
        // has ended.
        EXPECT_EQ(s.finished, row.ends >= 0);
        if (row.ends >= 0) {
            EXPECT_EQ(s.outcome, row.ends);
        }
        if (row.check) {
            // Runs after the shared expectations, with the fixture, for the fields only this row
            // cares about.
            row.check(*this, s);
        }
        // Prints the whole log of a row whose expectations added failures, so the cause shows
        // beside them.
        if (failures != ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count()) {
            for (const std::string& line : lines) {
                std::printf("  log: %s\n", line.c_str());
            }
        }
    }

    // Set by a row's start; play() offers it to the Screen, and reset() clears it.
    orvex::OriginalSource offer;
    // Holds ORVEX_SETUP_FILES_TO for the row that sets it, until reset() ends it.
    std::optional<kv3test::EnvVar> files_to;
};

// Helpers for the rows' starts and checks.

void confirm_screen(SetupActions& f, Screen& s)
{
    // Shows the confirm screen without running a look. It writes a copy at version 1.2 and fills
    // found by hand, so INSTALL has something to install from.
    f.copy("copy", "1.2");
    s.found = std::make_shared<orvex::Found>();
    s.found->kind = 1;
    s.found->where = f.fill("{t}/copy");
    s.plate_label = "copy";
    s.state = State::confirm;
    // Laid out again so the buttons are those of the confirm screen: the plate, INSTALL, CHANGE
    // FOLDER and BACK.
    s.lay_out();
}

void with_download(SetupActions& f, Screen& s)
{
    // An earlier download on disk, so leaving the confirm screen or pressing the plate has a file
    // to delete and logs "original: sample.zip deleted".
    kv3test::write_file(f.t() / "dl" / "sample.zip", "an earlier download");
    s.downloaded_file = f.fill("{t}/dl/sample.zip");
}

void needs_screen(SetupActions& f, Screen& s)
{
    (void)f;
    // play() cleared the rows, so one row is made per need of the game before the needs screen is
    // shown.
    s.rows.resize(s.game->needs.size());
    s.show_needs({});
}

void with_needs(SetupActions& f)
{
    // The sample game with two needs, Sample Music and Sample Maps, as kBothMissing words them.
    f.game = kv3test::sample_game_with_needs();
}

// Checks that a pick is waiting to be opened, for purpose id, and for a folder or a file as the
// flag says.
Ready expect_pick(std::int32_t id, bool folder)
{
    return [id, folder](SetupActions&, Screen& s) {
        EXPECT_TRUE(s.pick_pending);
        EXPECT_TRUE(s.pick_open_needed);
        EXPECT_EQ(s.pick.purpose, id);
        EXPECT_EQ(s.want_folder, folder);
    };
}

// For rows where the press must neither ask for a pick nor start a job.
void no_pick_no_job(SetupActions&, Screen& s)
{
    EXPECT_FALSE(s.pick_pending);
    EXPECT_FALSE(s.work);
}

// The files screen's buttons when no download is offered.
const char* const kFiles = "PICK A FILE, PICK A FOLDER, SEARCH AGAIN, QUIT";
// The same with DOWNLOAD, shown once play() has offered the served zip.
const char* const kFilesOffered = "PICK A FILE, PICK A FOLDER, SEARCH AGAIN, DOWNLOAD, QUIT";
// The confirm screen's buttons. The first is the plate, labelled "copy" by confirm_screen.
const char* const kConfirm = "copy, INSTALL, CHANGE FOLDER, BACK";
// Both needs rows show three buttons each, then PLAY and QUIT.
const char* const kNeedsBoth =
    "SEARCH AGAIN, PICK A FOLDER, PICK A FILE, SEARCH AGAIN, PICK A FOLDER, PICK A FILE, PLAY, QUIT";
// Only the Sample Maps row is left, so a single row's buttons come before PLAY.
const char* const kNeedsMaps = "SEARCH AGAIN, PICK A FOLDER, PICK A FILE, PLAY, QUIT";
const char* const kBothMissing = "Still missing: Sample Music and Sample Maps. PLAY waits until they are found.";
const char* const kMapsMissing = "Still missing: Sample Maps. PLAY waits until it is found.";
const char* const kPickOwn = "Pick your own copy: {pick}.";
const char* const kTakeOver = "Pick them yourself: a folder holding them, a disc, an image or a download.";
// The server answers /sample.zip but sends nothing for 30 seconds, so a cancel or a take-over
// meets a running download.
const char* const kStalled = R"({"/sample.zip": [{"stall_after": 0, "stall_seconds": 30}]})";

// The catalog offers the served download, which stalls after it is asked.
void stalled_offer(SetupActions& f)
{
    // The offer the catalog would make, which play() hands to the Screen.
    f.offer = f.served_download();
    // Set after served_download, whose zip is already on the server; only its answer stalls.
    f.server().set_control(kStalled);
}

// Waits until the download has been asked of the server.
Step download_asked()
{
    // Used before a cancel or a take-over, so they stop a download that is really under way rather
    // than one not yet sent.
    return run([](SetupActions& f, Screen&) {
        // Waits for the server to see the request for the zip.
        ASSERT_TRUE(wait_until([&f] { return f.server().requested("/sample.zip", ""); }));
    });
}

// Every row goes through play() with a folder emptied by reset(). A failing row is named by its
// trace and prints its log.
TEST_F(SetupActions, ButtonsPicksAndJobsLeadWhereThePlayerExpects)
{
    // Grouped by what they test: buttons, picks, USE THIS, DOWNLOAD, the confirm screen's
    // automation flags, and the needs.
    const std::vector<Row> rows = {
        // --- every button where it acts, and where it does nothing
        {"find_start with nothing found asks for a file", {}, {}, {press(ButtonId::find_start)}, State::files,
         "Not found on this computer. Pick it: {pick}.", true, kFiles, {}, {}, {}, {}, -1,
         [](SetupActions& f, Screen& s) {
             // Reuses expect_pick for purpose 10, a file pick. It also checks that pressing
             // find_start counts as having searched.
             expect_pick(10, false)(f, s);
             EXPECT_TRUE(s.searched);
         }},
        {"find_start looks at the copy it finds, then confirms",
         [](SetupActions& f) {
             // The copy the game's find hook reports, whatever folder it is asked about.
             const std::string found = f.copy("found", "1.2");
             f.game.find_installed_hook = [found](const std::string&) { return found; };
         },
         {}, {press(ButtonId::find_start), take()}, State::confirm, "", true, "found, INSTALL, CHANGE FOLDER, BACK",
         {"work: LOOKING AT YOUR GAME", "found plate: found (An installed copy of Sample Quest, version 1.2.)",
          "game files into {t}/files", "screen confirm: found, INSTALL, CHANGE FOLDER, BACK"},
         {"found: it asks first"}, {}, {}, -1,
         [](SetupActions& f, Screen& s) {
             // The look's result: the found copy's folder, the words shown on the confirm screen,
             // the install target and the plate's hint.
             EXPECT_EQ(s.found_place, f.fill("{t}/found"));
             EXPECT_EQ(s.confirm_text, "An installed copy of Sample Quest, version 1.2. Your own files are only read, "
                                       "and may be deleted afterwards.");
             EXPECT_EQ(s.where_text, f.fill("{t}/files"));
             EXPECT_EQ(s.plate_detail, "Click to pick other files");
         }},
        {"download without a work folder says why as a problem",
         [](SetupActions& f) {
             // A plain file where the download folder should be, so the work folder inside it
             // cannot be made.
             kv3test::write_file(f.t() / "blocked", "a file, not a folder");
             f.options.download_folder = f.fill("{t}/blocked");
             // Offered, so DOWNLOAD is shown and pressed, then fails before any job starts.
             f.offer = f.served_download();
         },
         {}, {press(ButtonId::download_originals)}, State::files,
         "The game files could not be downloaded ({t}/blocked/orvex-original-sample could not be made).", false,
         kFilesOffered, {"original: not downloaded: {t}/blocked/orvex-original-sample could not be made"}, {}, {}, {},
         -1, no_pick_no_job},
        {"QUIT on the files screen ends the run", {}, {}, {press(ButtonId::leave)}, State::files, "", true, kFiles,
         {}, {}, {}, {}, 1, {}},
        {"PLAY on the files screen ends with the files in use",
         [](SetupActions& f) {
             // With may_play and files in use, the last button reads PLAY instead of QUIT, and
             // leaving ends the run with outcome 0.
             f.options.may_play = true;
             // Files already in use, which become the result when PLAY leaves.
             f.options.in_use = f.copy("in-use", "1.2");
         },
         {}, {press(ButtonId::leave)}, State::files, "", true, "PICK A FILE, PICK A FOLDER, SEARCH AGAIN, PLAY", {},
         {}, {}, {}, 0,
         [](SetupActions& f, Screen& s) { EXPECT_EQ(s.result_place, f.fill("{t}/in-use")); }},
        {"BACK on the confirm screen removes the download and forgets the folder", {},
         [](SetupActions& f, Screen& s) {
             // Confirm screen with an earlier download and a chosen install folder, so BACK has
             // both to forget.
             confirm_screen(f, s);
             with_download(f, s);
             s.install_folder = f.fill("{t}/chosen");
             // A status left from before, which BACK must clear.
             s.status = "Pick where the game goes.";
         },
         {press(ButtonId::leave)}, State::files, "", true, kFiles, {"original: sample.zip deleted", "screen files: " + std::string(kFiles)},
         {}, {}, {"{t}/dl/sample.zip"}, -1,
         [](SetupActions&, Screen& s) {
             // BACK forgets the chosen folder and the deleted download's path.
             EXPECT_EQ(s.install_folder, "");
             EXPECT_EQ(s.downloaded_file, "");
         }},
        {"QUIT on the needs screen ends the run", with_needs, needs_screen, {press(ButtonId::leave)}, State::needs,
         kBothMissing, false, kNeedsBoth, {}, {}, {}, {}, 1, {}},
        {"leave does nothing on the work screen", {},
         [](SetupActions&, Screen& s) {
             // Only CANCEL is laid out on the work screen, so leaving there reaches no button.
             s.state = State::work;
             s.lay_out();
         },
         {press(ButtonId::leave)}, State::work, "", true, "CANCEL", {}, {}, {}, {}, -1, no_pick_no_job},
        {"PICK A FILE asks for a file", {}, {}, {press(ButtonId::pick_file)}, State::files, "Pick it: {pick}.", true,
         kFiles, {}, {}, {}, {}, -1, expect_pick(10, false)},
        {"PICK A FOLDER asks for a folder with the same id", {}, {}, {press(ButtonId::pick_folder)}, State::files,
         "Pick it: {pick}.", true, kFiles, {}, {}, {}, {}, -1, expect_pick(10, true)},
        {"SEARCH AGAIN that finds nothing", {}, {}, {press(ButtonId::search_again)}, State::files,
         "No copy of Sample Quest was found on this computer.", true, kFiles, {"search: none"}, {}, {}, {}, -1,
         no_pick_no_job},
        {"SEARCH AGAIN that finds a copy offers USE THIS",
         [](SetupActions& f) {
             // The hook's copy makes SEARCH AGAIN offer USE THIS first among the buttons.
             const std::string found = f.copy("found", "1.2");
             f.game.find_installed_hook = [found](const std::string&) { return found; };
         },
         {}, {press(ButtonId::search_again)}, State::files, "A copy was found on this computer. USE THIS to use it.",
         true, "USE THIS, PICK A FILE, PICK A FOLDER, SEARCH AGAIN, QUIT", {"search: {t}/found"}, {}, {}, {}, -1,
         no_pick_no_job},
        {"USE MY OWN COPY INSTEAD without a job shows the files screen",
         {}, [](SetupActions&, Screen& s) { s.download_when_answered = true; }, {press(ButtonId::pick_own)},
         State::files, kPickOwn, true, kFiles, {}, {}, {}, {}, -1,
         [](SetupActions&, Screen& s) { EXPECT_FALSE(s.download_when_answered); }},
        {"INSTALL into a folder that holds someone else's files is refused", {},
         [](SetupActions& f, Screen& s) {
             // Confirm screen aimed at a folder holding someone else's letter. INSTALL must refuse
             // it and write no game marker into it.
             confirm_screen(f, s);
             kv3test::write_file(f.t() / "theirs" / "letter.txt", "not the game's");
             s.install_folder = f.fill("{t}/theirs");
         },
         {press(ButtonId::install_now)}, State::confirm,
         "Nothing was copied: {t}/theirs holds files that are not this game's: pick an empty folder.", false,
         kConfirm, {"Nothing was copied: {t}/theirs holds files that are not this game's: pick an empty folder."}, {},
         {}, {"{t}/theirs/rewrought-game-folder.txt"}, -1, no_pick_no_job},
        {"INSTALL for a game that cannot copy its files",
         [](SetupActions& f) { f.game.copy_files_hook = nullptr; }, confirm_screen, {press(ButtonId::install_now)},
         State::files, "Nothing was copied: this game cannot install from here.", false, kFiles,
         {"Nothing was copied: this game cannot install from here."}, {}, {}, {}, -1, no_pick_no_job},
        {"INSTALL with nothing looked at does nothing", {},
         [](SetupActions&, Screen& s) {
             // Confirm state with no found copy. INSTALL then starts no job and logs no install.
             s.state = State::confirm;
             s.plate_label = "copy";
             s.lay_out();
         },
         {press(ButtonId::install_now)}, State::confirm, "", true, kConfirm, {}, {"work: INSTALLING SAMPLE QUEST"}, {},
         {}, -1, no_pick_no_job},
        {"CANCEL while asking the catalog shows the files screen", {},
         [](SetupActions&, Screen& s) {
             // The catalog is being asked with a download waiting. CANCEL must clear both flags
             // and fall back to the files screen.
             s.small_window = true;
             s.download_when_answered = true;
             s.state = State::asking;
             s.lay_out();
         },
         {press(ButtonId::cancel)}, State::files, "No copy of Sample Quest was found on this computer.", true, kFiles,
         {}, {}, {}, {}, -1,
         [](SetupActions&, Screen& s) {
             EXPECT_FALSE(s.small_window);
             EXPECT_FALSE(s.download_when_answered);
         }},
        {"CANCEL without a job on the files screen does nothing", {}, {}, {press(ButtonId::cancel)}, State::files, "",
         true, kFiles, {}, {}, {}, {}, -1, no_pick_no_job},
        {"CANCEL stops a download: news, not a problem",
         stalled_offer,
         {},
         {press(ButtonId::download_originals),
          download_asked(),
          press(ButtonId::cancel), take()},
         State::files, "The download was canceled.", true, kFilesOffered,
         {"work: GETTING THE ORIGINAL GAME FILES", "original: not downloaded: The download was canceled."}, {}, {},
         {"{dl}/orvex-original-sample/sample.zip"}, -1, no_pick_no_job},
        {"the plate removes the download and asks for another copy", {},
         [](SetupActions& f, Screen& s) {
             // The plate deletes the earlier download before it asks for another copy.
             confirm_screen(f, s);
             with_download(f, s);
         },
         {press(ButtonId::source_plate)}, State::files, "Pick the copy to use: {pick}.", true, kFiles,
         {"original: sample.zip deleted"}, {}, {}, {"{t}/dl/sample.zip"}, -1, expect_pick(10, false)},
        {"CHANGE FOLDER asks for a folder and keeps the confirm screen", {}, confirm_screen,
         {press(ButtonId::change_folder)}, State::confirm,
         "Pick where the game goes. A folder that holds other files gets a folder of the game's own inside it.", true,
         kConfirm, {}, {}, {}, {}, -1, expect_pick(34, true)},
        {"DOWNLOAD on the needs screen gets the rows that have sources", with_needs,
         [](SetupActions& f, Screen& s) {
             // Only row 0 gets a source, so DOWNLOAD counts one row, and Sample Maps stays
             // missing.
             needs_screen(f, s);
             f.offer_need(s, 0, "sample-music", "music.zip");
         },
         {press(ButtonId::needs_download),
          run([](SetupActions&, Screen& s) {
              // The job starts at once, and only the row with a source is marked as tried.
              ASSERT_TRUE(s.work);
              EXPECT_EQ(s.download_count, 1U);
              EXPECT_TRUE(s.rows[0].tried);
              EXPECT_FALSE(s.rows[1].tried);
          }),
          take()},
         State::needs, kMapsMissing, false, kNeedsMaps,
         {"needs: downloading 1", "work: GETTING SAMPLE MUSIC'S GAME FILES",
          "needs: Sample Music installed at {home}/Hexfall/Sample Music/install"},
         {}, {"{home}/Hexfall/Sample Music/install/sample-music.key"}, {}, -1, {}},
        {"NOT NOW notes every missing row", with_needs, needs_screen, {press(ButtonId::needs_not_now)}, State::needs,
         kBothMissing, false, kNeedsBoth, {"needs: not now"}, {}, {}, {}, -1,
         [](SetupActions&, Screen& s) {
             // NOT NOW gives each missing row the same note and marks it as tried.
             for (const orvex::sdl::NeedRow& row : s.rows) {
                 EXPECT_EQ(row.note, "not downloaded (NOT NOW)");
                 EXPECT_TRUE(row.tried);
             }
         }},
        {"PLAY on the needs screen waits for every row", with_needs, needs_screen, {press(ButtonId::needs_play)},
         State::needs, kBothMissing, false, kNeedsBoth, {}, {"needs: all found"}, {}, {}, -1, {}},
        {"PLAY on the needs screen with every row placed ends the setup", with_needs,
         [](SetupActions& f, Screen& s) {
             // Both rows placed before the needs screen is shown, so PLAY can end the setup with
             // those places.
             s.rows.resize(2);
             s.rows[0].place = f.fill("{t}/music");
             s.rows[1].place = f.fill("{t}/maps");
             s.show_needs({});
         },
         {press(ButtonId::needs_play)}, State::needs, "", true, "PLAY, QUIT", {"needs: all found"}, {}, {}, {}, 0,
         [](SetupActions& f, Screen& s) {
             // The places are reported in row order.
             EXPECT_EQ(s.needs_places, (std::vector<std::string>{f.fill("{t}/music"), f.fill("{t}/maps")}));
         }},
        {"GET THEM FROM THE LAUNCHER that starts it",
         [](SetupActions& f) {
             // The needs game, plus a launcher hook that reports starting; this adds the GET THEM
             // FROM THE LAUNCHER button.
             with_needs(f);
             // Returning true ends the run with outcome 1 and sets launcher_started.
             f.game.start_launcher_hook = [] { return true; };
         },
         needs_screen, {press(ButtonId::from_launcher)}, State::needs, kBothMissing, false,
         std::string(kNeedsBoth).insert(std::string(kNeedsBoth).find("PLAY"), "GET THEM FROM THE LAUNCHER, "),
         {"needs: the launcher started"}, {}, {}, {}, 1,
         [](SetupActions&, Screen& s) { EXPECT_TRUE(s.launcher_started); }},
        {"GET THEM FROM THE LAUNCHER that fails",
         [](SetupActions& f) {
             // Returning false leaves the needs screen up and words the failure as a problem.
             with_needs(f);
             f.game.start_launcher_hook = [] { return false; };
         },
         needs_screen, {press(ButtonId::from_launcher)}, State::needs, "The launcher could not be started.", false,
         std::string(kNeedsBoth).insert(std::string(kNeedsBoth).find("PLAY"), "GET THEM FROM THE LAUNCHER, "), {},
         {"needs: the launcher started"}, {}, {}, -1,
         [](SetupActions&, Screen& s) { EXPECT_FALSE(s.launcher_started); }},
        {"GET THEM FROM THE LAUNCHER without the hook", with_needs, needs_screen, {press(ButtonId::from_launcher)},
         State::needs, "The launcher could not be started.", false, kNeedsBoth, {}, {}, {}, {}, -1,
         [](SetupActions&, Screen& s) { EXPECT_FALSE(s.launcher_started); }},
        {"row buttons 4 to 7, rows past the last and unknown ids do nothing", with_needs, needs_screen,
         {press(104), press(105), press(106), press(107), press(100 + 8 * 2), press(100 + 8 * 2 + 3), press(99),
          press(0), press(-5), run([](SetupActions& f, Screen&) { EXPECT_EQ(f.lines, std::vector<std::string>{}); })},
         State::needs, kBothMissing, false, kNeedsBoth, {}, {}, {}, {}, -1, no_pick_no_job},
        {"a row's SEARCH AGAIN finds what the player put there", with_needs,
         [](SetupActions& f, Screen& s) {
             // Row 0 already carries a note. The needed files are then written where the search
             // looks, so SEARCH AGAIN places the row and drops its buttons.
             needs_screen(f, s);
             s.rows[0].note = "not found on this computer";
             f.need_files(f.home() / "sample-music", "sample-music");
         },
         {press(101)}, State::needs, kMapsMissing, false, kNeedsMaps,
         {"needs: Sample Music found at {home}/sample-music", "screen needs: " + std::string(kNeedsMaps)}, {}, {}, {},
         -1, no_pick_no_job},
        {"a row's SEARCH AGAIN that places the last row", with_needs,
         [](SetupActions& f, Screen& s) {
             // Row 1 already has a place that exists. Once SEARCH AGAIN places row 0, every row is
             // placed and PLAY is offered alone.
             s.rows.resize(2);
             s.rows[1].place = f.fill("{t}/maps");
             fs::create_directories(f.fill("{t}/maps"));
             s.show_needs({});
             f.need_files(f.home() / "sample-music", "sample-music");
         },
         {press(101)}, State::needs, "Everything is found: PLAY to go on.", true, "PLAY, QUIT", {}, {}, {}, {}, -1,
         no_pick_no_job},
        {"a row's DOWNLOAD without sources or a catalog to ask", with_needs, needs_screen, {press(100)}, State::needs,
         "", true, kNeedsBoth, {"needs: no catalog asked"}, {}, {}, {}, -1,
         [](SetupActions&, Screen& s) {
             // Without sources or a catalog, the row is marked as tried and worded at once, and no
             // job starts.
             EXPECT_TRUE(s.rows[0].tried);
             EXPECT_EQ(s.rows[0].note, "not found on this computer, and this game names no download for it");
             EXPECT_FALSE(s.work);
         }},
        {"a row's PICK A FOLDER asks for a folder", with_needs, needs_screen, {press(102)}, State::needs,
         kBothMissing, false, kNeedsBoth, {}, {}, {}, {}, -1, expect_pick(102, true)},
        {"a row's PICK A FILE asks for a file", with_needs, needs_screen, {press(111)}, State::needs, kBothMissing,
         false, kNeedsBoth, {}, {}, {}, {}, -1, expect_pick(111, false)},

        // --- picks, CHANGE FOLDER and INSTALL
        {"a picked program file is looked at as its folder; CHANGE FOLDER onto other files; INSTALL",
         [](SetupActions& f) {
             // A copy to pick, and a folder of the player's own for CHANGE FOLDER to land on.
             f.copy("copy", "1.2");
             // A file that is not the game's, so CHANGE FOLDER must use a folder of the game's own
             // inside.
             kv3test::write_file(f.t() / "others" / "letter.txt", "the player's own");
         },
         {},
         {pick(10, "{t}/copy/sample.exe"),
          run([](SetupActions& f, Screen& s) {
              // The look job's subtitle names the picked program file, even though the look reads
              // the folder it sits in.
              ASSERT_TRUE(s.work);
              // The program is the game's marker file: the look reads its
              // folder.
              EXPECT_EQ(s.work->subtitle, f.fill("{t}/copy/sample.exe"));
          }),
          take(), run([](SetupActions&, Screen& s) { EXPECT_EQ(s.state, State::confirm); }),
          pick(34, "{t}/others"),
          run([](SetupActions& f, Screen& s) {
              // Because others/ held files, the install goes into a "Sample Quest" folder inside
              // it, under install.
              EXPECT_EQ(s.state, State::confirm);
              EXPECT_EQ(s.where_text, f.fill("{t}/others/Sample Quest/install"));
          }),
          press(ButtonId::install_now),
          run([](SetupActions& f, Screen& s) {
              // The install job's subtitle names the folder copied from.
              ASSERT_TRUE(s.work);
              EXPECT_EQ(s.work->subtitle, f.fill("From {t}/copy"));
          }),
          take()},
         State::work, "", true, "CANCEL",
         {"work: LOOKING AT YOUR GAME", "found plate: copy (An installed copy of Sample Quest, version 1.2.)",
          "game files into {t}/files", "Sample Quest goes into {t}/others/Sample Quest",
          "game files into {t}/others/Sample Quest/install", "work: INSTALLING SAMPLE QUEST",
          "The game files are in place."},
         {"found: it asks first"},
         {"{t}/others/Sample Quest/install/sample.key", "{t}/others/Sample Quest/rewrought-game-folder.txt",
          "{t}/others/letter.txt"},
         {"{t}/files"}, 0,
         [](SetupActions& f, Screen& s) { EXPECT_EQ(s.result_place, f.fill("{t}/others/Sample Quest/install")); }},
        {"a picked disc image is looked at as it is",
         [](SetupActions& f) {
             // A disc layout: the key file renamed to the id file and the program removed, so the
             // look must see a disc, not an installed copy.
             f.copy("disc", "1.2");
             fs::rename(f.t() / "disc" / kv3test::kSampleKeyFile, f.t() / "disc" / kv3test::kSampleIdFile);
             fs::remove(f.t() / "disc" / kv3test::kSampleProgram);
             // The xorriso tool makes an ISO of the disc folder, running with that folder as its
             // working directory so "." is its contents.
             test_support::run_tool({"xorriso", "-as", "mkisofs", "-quiet", "-V", "SAMPLE", "-o",
                                     f.fill("{t}/SAMPLE.ISO"), "."},
                                    f.fill("{t}/disc"));
         },
         {}, {pick(10, "{t}/SAMPLE.ISO"), take()}, State::confirm, "", true,
         "SAMPLE.ISO, INSTALL, CHANGE FOLDER, BACK", {"found plate: SAMPLE.ISO (The Sample Quest disc.)"}, {}, {}, {},
         -1, {}},

        // --- USE THIS
        {"USE THIS on a copy with a version installs at once", [](SetupActions& f) { f.copy("copy", "1.2"); },
         [](SetupActions& f, Screen& s) {
             // A found copy with a version, laid out so USE THIS is among the buttons.
             s.found_place = f.fill("{t}/copy");
             s.lay_out();
         },
         {press(ButtonId::use_this), take(),
          run([](SetupActions&, Screen& s) {
              // The look found a version and started the install itself. Both flags that lead from
              // USE THIS are cleared.
              ASSERT_TRUE(s.work);
              EXPECT_EQ(s.work->kind, JobKind::install);
              EXPECT_FALSE(s.install_after_looking);
              EXPECT_FALSE(s.looking_from_use_this);
          }),
          take()},
         State::work, "", true, "CANCEL", {"work: LOOKING AT YOUR GAME", "work: INSTALLING SAMPLE QUEST"},
         {"found: it asks first", "screen confirm: copy, INSTALL, CHANGE FOLDER, BACK"}, {"{t}/files/sample.key"}, {},
         0, [](SetupActions& f, Screen& s) { EXPECT_EQ(s.result_place, f.fill("{t}/files")); }},
        {"USE THIS on a copy without a version asks first", [](SetupActions& f) { f.copy("copy", ""); },
         [](SetupActions& f, Screen& s) {
             // A copy without a version, so the look stops on the confirm screen instead of
             // installing.
             s.found_place = f.fill("{t}/copy");
             s.lay_out();
         },
         {press(ButtonId::use_this), take()}, State::confirm, "", true, kConfirm, {"found: it asks first"}, {}, {},
         {"{t}/files"}, -1, [](SetupActions&, Screen& s) { EXPECT_FALSE(s.install_after_looking); }},
        {"USE THIS with a game that asks first",
         [](SetupActions& f) {
             // The game's ask-first hook returns true for version 1.2, so even a copy with a
             // version asks first.
             f.copy("copy", "1.2");
             f.game.ask_first_hook = [](const orvex::Found& found) { return found.version == "1.2"; };
         },
         [](SetupActions& f, Screen& s) {
             s.found_place = f.fill("{t}/copy");
             s.lay_out();
         },
         {press(ButtonId::use_this), take()}, State::confirm, "", true, kConfirm, {"found: it asks first"}, {}, {},
         {"{t}/files"}, -1, {}},
        {"USE THIS with a game that does not ask first",
         [](SetupActions& f) {
             // A copy without a version, but the hook never asks first, so USE THIS installs at
             // once.
             f.copy("copy", "");
             f.game.ask_first_hook = [](const orvex::Found&) { return false; };
         },
         [](SetupActions& f, Screen& s) {
             s.found_place = f.fill("{t}/copy");
             s.lay_out();
         },
         {press(ButtonId::use_this), take(), take()}, State::work, "", true, "CANCEL",
         {"work: INSTALLING SAMPLE QUEST"}, {"found: it asks first"}, {"{t}/files/sample.key"}, {}, 0, {}},
        {"a look that finds the files in use says so",
         [](SetupActions& f) {
             // The files in use are the picked copy itself, so the look ends on the files screen
             // with in_use_words as news.
             f.options.in_use = f.copy("copy", "1.2");
             // The words shown when the picked copy turns out to be the files in use.
             f.options.in_use_words = "These are the files the game uses now.";
         },
         {}, {pick(10, "{t}/copy"), take()}, State::files, "These are the files the game uses now.", true, kFiles, {},
         {"found plate: copy (An installed copy of Sample Quest, version 1.2.)"}, {}, {"{t}/files"}, -1,
         no_pick_no_job},
        {"a look that finds the files folder itself ends at once",
         [](SetupActions& f) { f.options.files_folder = f.copy("copy", "1.2"); }, {}, {pick(10, "{t}/copy"), take()},
         State::work, "", true, "CANCEL", {}, {"found plate: copy (An installed copy of Sample Quest, version 1.2.)"},
         {}, {"{t}/copy/rewrought-files.sha256"}, 0,
         [](SetupActions& f, Screen& s) { EXPECT_EQ(s.result_place, f.fill("{t}/copy")); }},
        {"a look that fails after USE THIS takes USE THIS away",
         [](SetupActions& f) { fs::create_directories(f.t() / "empty"); },
         [](SetupActions& f, Screen& s) {
             // An empty folder, so the look finds no copy and USE THIS loses its copy.
             s.found_place = f.fill("{t}/empty");
             s.lay_out();
         },
         {press(ButtonId::use_this), take()}, State::files,
         "No copy of Sample Quest was found in empty.", false, kFiles,
         {"No copy of Sample Quest was found in empty."}, {}, {}, {}, -1,
         [](SetupActions&, Screen& s) {
             // The found place is cleared, so USE THIS is not shown again.
             EXPECT_EQ(s.found_place, "");
             EXPECT_FALSE(s.install_after_looking);
         }},

        // --- DOWNLOAD, another game's copy and the take-over
        {"DOWNLOAD copies another game's copy of the same source", [](SetupActions& f) { f.shared_download(false); },
         {},
         {press(ButtonId::download_originals),
          run([](SetupActions&, Screen& s) {
              // The other game's copy matches the recorded hashes, so a copy job starts instead of
              // a download.
              ASSERT_TRUE(s.work);
              EXPECT_EQ(s.work->kind, JobKind::shared_copy);
              EXPECT_EQ(s.work->subtitle, "From other");
          }),
          take()},
         State::work, "", true, "CANCEL",
         {"original: copying from {home}/Hexfall/other/install", "work: COPYING THE GAME FILES",
          "original: copied from {home}/Hexfall/other/install"},
         {"work: GETTING THE ORIGINAL GAME FILES"}, {"{t}/files/sample.key", "{t}/files/rewrought-source.txt"}, {}, 0,
         [](SetupActions& f, Screen& s) {
             // The result is the files folder the copy filled.
             EXPECT_EQ(s.result_place, f.fill("{t}/files"));
         }},
        {"an altered copy is not used: the download follows, is looked at, installed and removed",
         [](SetupActions& f) { f.shared_download(true); }, {},
         {press(ButtonId::download_originals), take(),
          run([](SetupActions&, Screen& s) {
              // The copy was altered, so the download job follows. The zip of two small files is
              // worded as 0 KB.
              ASSERT_TRUE(s.work);
              EXPECT_EQ(s.work->kind, JobKind::download);
              EXPECT_EQ(s.work->subtitle, std::string("From the maker's site") + kDot + "0 KB");
          }),
          take(),
          run([](SetupActions& f, Screen& s) {
              // After the download, the look reads the zip from the work folder, and its subtitle
              // keeps the download's source.
              ASSERT_TRUE(s.work);
              EXPECT_EQ(s.work->kind, JobKind::look);
              EXPECT_EQ(s.work->subtitle, std::string("From the maker's site") + kDot + "0 KB");
              EXPECT_EQ(s.downloaded_file, f.fill("{dl}/orvex-original-sample/sample.zip"));
          }),
          take(),
          run([](SetupActions&, Screen& s) {
              // The look found a version and started the install, which the last take ends.
              ASSERT_TRUE(s.work);
              EXPECT_EQ(s.work->kind, JobKind::install);
          }),
          take()},
         State::work, "", true, "CANCEL",
         {"original: copying from {home}/Hexfall/other/install", "work: GETTING THE ORIGINAL GAME FILES",
          "original: downloaded sample.zip", "work: LOOKING AT YOUR GAME", "work: INSTALLING SAMPLE QUEST",
          "original: sample.zip deleted"},
         {}, {"{t}/files/sample.key", "{t}/files/rewrought-source.txt"},
         {"{dl}/orvex-original-sample/sample.zip"}, 0, {}},
        {"a second DOWNLOAD in the same window downloads at once",
         [](SetupActions& f) {
             // The other game's copy is altered and the download stalls, so the first DOWNLOAD can
             // be canceled mid-way.
             f.shared_download(true);
             f.server().set_control(kStalled);
         },
         {},
         {press(ButtonId::download_originals), take(),
          download_asked(),
          press(ButtonId::cancel), take(),
          run([](SetupActions& f, Screen& s) {
              // The cancel came back as news on the files screen. The log is cleared so the second
              // try is checked alone.
              EXPECT_EQ(s.state, State::files);
              EXPECT_EQ(s.status, "The download was canceled.");
              f.lines.clear();
          }),
          press(ButtonId::download_originals),
          run([](SetupActions&, Screen& s) {
              // The second DOWNLOAD in the window goes straight to a download job, without trying
              // the other game's copy again.
              ASSERT_TRUE(s.work);
              EXPECT_EQ(s.work->kind, JobKind::download);
          }),
          take(), take(), take()},
         State::work, "", true, "CANCEL",
         {"work: GETTING THE ORIGINAL GAME FILES", "original: downloaded sample.zip", "original: sample.zip deleted"},
         {"original: copying from {home}/Hexfall/other/install"}, {"{t}/files/sample.key"},
         {"{dl}/orvex-original-sample/sample.zip"}, 0, {}},
        {"taking over from a download that arrived whole removes it",
         [](SetupActions& f) { f.offer = f.served_download(); }, {},
         {press(ButtonId::download_originals), wait_job(), press(ButtonId::pick_own),
          run([](SetupActions&, Screen& s) { EXPECT_TRUE(s.pick_other_request); }), take()},
         State::files, kPickOwn, true, kFilesOffered,
         {"original: not downloaded: the player's own copy instead", "original: sample.zip deleted"},
         {"original: downloaded sample.zip"}, {}, {"{dl}/orvex-original-sample/sample.zip"}, -1,
         [](SetupActions&, Screen& s) {
             // Taking over clears the request and forgets the deleted download.
             EXPECT_FALSE(s.pick_other_request);
             EXPECT_EQ(s.downloaded_file, "");
         }},
        {"taking over from a download that stalls stops it",
         stalled_offer,
         {},
         {press(ButtonId::download_originals),
          download_asked(),
          press(ButtonId::pick_own), take()},
         State::files, kPickOwn, true, kFilesOffered, {"original: not downloaded: the player's own copy instead"},
         {"original: sample.zip deleted"}, {}, {"{dl}/orvex-original-sample/sample.zip"}, -1, no_pick_no_job},

        // --- the automation flags at the confirm screen
        {"the go flag installs from the confirm screen, once", [](SetupActions& f) { f.copy("copy", "1.2"); },
         [](SetupActions&, Screen& s) { s.go = true; },
         {pick(10, "{t}/copy"),
          run([](SetupActions&, Screen& s) { EXPECT_TRUE(s.go); }), take(),
          run([](SetupActions&, Screen& s) {
              // The go flag was spent on the first confirm screen and led straight to an install.
              EXPECT_FALSE(s.go);
              ASSERT_TRUE(s.work);
              EXPECT_EQ(s.work->kind, JobKind::install);
          }),
          take()},
         State::work, "", true, "CANCEL",
         {"screen confirm: " + std::string(kConfirm), "work: INSTALLING SAMPLE QUEST"}, {},
         {"{t}/files/sample.key"}, {}, 0, {}},
        {"the pick-other flag presses the plate before the go flag",
         [](SetupActions& f) { f.copy("copy", "1.2"); },
         [](SetupActions&, Screen& s) {
             // Both flags are set. pick_other is handled first and the go flag is left for later.
             s.go = true;
             s.pick_other = true;
         },
         {pick(10, "{t}/copy"), take()}, State::files, "Pick the copy to use: {pick}.", true, kFiles,
         {"screen confirm: " + std::string(kConfirm), "screen files: " + std::string(kFiles)}, {}, {}, {"{t}/files"}, -1,
         [](SetupActions& f, Screen& s) {
             // pick_other was used up, go is kept, and a file pick for the game's copy is waiting.
             EXPECT_FALSE(s.pick_other);
             EXPECT_TRUE(s.go);
             expect_pick(10, false)(f, s);
         }},
        {"ORVEX_SETUP_FILES_TO onto a folder of other files picks the game's own folder inside",
         [](SetupActions& f) {
             // The environment variable names a folder of the player's files, so the look's
             // confirm screen targets a game folder inside it.
             f.copy("copy", "1.2");
             kv3test::write_file(f.t() / "others" / "letter.txt", "the player's own");
             f.files_to.emplace("ORVEX_SETUP_FILES_TO", f.fill("{t}/others"));
         },
         {}, {pick(10, "{t}/copy"), take()}, State::confirm, "", true, kConfirm,
         {"game files into {t}/files", "Sample Quest goes into {t}/others/Sample Quest",
          "game files into {t}/others/Sample Quest/install"},
         {}, {}, {}, -1,
         [](SetupActions& f, Screen& s) {
             // The install folder is the game's own folder inside, and where_text is its install
             // subfolder.
             EXPECT_EQ(s.install_folder, f.fill("{t}/others/Sample Quest"));
             EXPECT_EQ(s.where_text, f.fill("{t}/others/Sample Quest/install"));
         }},

        // --- the needs
        {"start_needs with every row placed ends without the needs screen",
         [](SetupActions& f) {
             // Both needs are placed before start_needs runs: music in the home folder, maps in
             // the family folder's install.
             with_needs(f);
             f.need_files(f.home() / "sample-music", "sample-music");
             // The log names this place under {home}/Hexfall, so the family folder lies there.
             f.need_files(f.family() / "Sample Maps" / "install", "sample-maps");
         },
         {}, {run([](SetupActions&, Screen& s) { s.start_needs(); })}, State::files, "", true, kFiles,
         {"needs: Sample Music found at {home}/sample-music",
          "needs: Sample Maps found at {home}/Hexfall/Sample Maps/install", "needs: all found"},
         {"screen needs: PLAY, QUIT"}, {}, {}, 0,
         [](SetupActions& f, Screen& s) {
             // The needs phase was entered, and the places are kept in row order when the run
             // ends.
             EXPECT_TRUE(s.needs_phase);
             EXPECT_EQ(s.needs_places, (std::vector<std::string>{f.fill("{home}/sample-music"),
                                                                 f.fill("{home}/Hexfall/Sample Maps/install")}));
         }},
        {"the game's own files in place lead to the needs screen",
         [](SetupActions& f) {
             with_needs(f);
             // Only Sample Music is present. Finishing the game's files moves to the needs screen
             // with Sample Maps missing.
             f.need_files(f.home() / "sample-music", "sample-music");
         },
         {}, {run([](SetupActions& f, Screen& s) { s.finish_files(f.fill("{t}/files")); })}, State::needs,
         kMapsMissing, false, kNeedsMaps, {"needs: Sample Music found at {home}/sample-music", "needs: no catalog asked"},
         {}, {}, {}, -1,
         [](SetupActions& f, Screen& s) {
             // The game's own files are the result, and the missing row gets the no-download note.
             EXPECT_EQ(s.result_place, f.fill("{t}/files"));
             EXPECT_EQ(s.rows[1].note, "not found on this computer, and this game names no download for it");
         }},
        {"a row's folder the game reads where it is: no job", with_needs, needs_screen,
         {run([](SetupActions& f, Screen&) { f.need_files(f.t() / "music", "sample-music"); }),
          pick(102, "{t}/music")},
         State::needs, kMapsMissing, false, kNeedsMaps, {"needs: Sample Music picked at {t}/music, read there"}, {},
         {}, {"{home}/Hexfall/Sample Music"}, -1,
         [](SetupActions& f, Screen& s) {
             // The game reads the picked folder where it is, so no job starts and the row's place
             // is that folder.
             EXPECT_FALSE(s.work);
             EXPECT_EQ(s.rows[0].place, f.fill("{t}/music"));
         }},
        {"a row's folder the game refuses is installed by a job", with_needs, needs_screen,
         {run([](SetupActions& f, Screen&) { f.need_files(f.t() / "music" / "inside", "sample-music"); }),
          pick(102, "{t}/music"),
          run([](SetupActions& f, Screen& s) {
              // The needed files lie one folder deeper than the pick, so a job is started to
              // install from the picked folder.
              ASSERT_TRUE(s.work);
              EXPECT_EQ(s.work->kind, JobKind::need_install);
              EXPECT_EQ(s.work->title, "INSTALLING SAMPLE MUSIC'S GAME FILES");
              EXPECT_EQ(s.work->subtitle, f.fill("From {t}/music"));
          }),
          take()},
         State::needs, kBothMissing, false, kNeedsBoth,
         {"work: INSTALLING SAMPLE MUSIC'S GAME FILES", "needs: Sample Music not installed: *"}, {}, {}, {}, -1, {}},
        {"a row's PICK A FILE installs it by a job", with_needs, needs_screen,
         {run([](SetupActions& f, Screen&) { f.make_need_zip(f.t() / "music.zip", "sample-music"); }),
          pick(103, "{t}/music.zip"), take()},
         State::needs, kMapsMissing, false, kNeedsMaps,
         {"work: INSTALLING SAMPLE MUSIC'S GAME FILES",
          "needs: Sample Music installed at {home}/Hexfall/Sample Music/install"},
         {}, {"{home}/Hexfall/Sample Music/install/sample-music.key", "{t}/music.zip"}, {}, -1,
         [](SetupActions& f, Screen& s) {
             // Installed from the picked zip into the family folder, with the zip itself left in
             // place.
             EXPECT_EQ(s.rows[0].place, f.fill("{home}/Hexfall/Sample Music/install"));
         }},
        {"a stopped needs job shows its own message", with_needs,
         [](SetupActions& f, Screen& s) {
             // Both rows are offered, and the music download stalls so CANCEL reaches it while it
             // runs.
             needs_screen(f, s);
             f.offer_need(s, 0, "sample-music", "music.zip");
             f.offer_need(s, 1, "sample-maps", "maps.zip");
             f.server().set_control(R"({"/music.zip": [{"stall_after": 0, "stall_seconds": 30}]})");
         },
         {press(ButtonId::needs_download),
          run([](SetupActions& f, Screen&) {
              // The cancel must meet a download already asked of the server.
              ASSERT_TRUE(wait_until([&f] { return f.server().requested("/music.zip", ""); }));
          }),
          press(ButtonId::cancel), take()},
         State::needs, "The download was canceled.", true,
         kNeedsBoth,
         {"needs: Sample Music not installed: The download was canceled."}, {"work: GETTING SAMPLE MAPS'S GAME FILES"},
         {}, {}, -1,
         [](SetupActions&, Screen& s) {
             // Canceling clears the rest of the list, so Sample Maps' download never starts, and
             // the row keeps the cancel as its note.
             EXPECT_FALSE(s.work);
             EXPECT_TRUE(s.download_list.empty());
             EXPECT_EQ(s.rows[0].note, "The download was canceled.");
         }},
        {"a failed needs job is followed by the next row's download", with_needs,
         [](SetupActions& f, Screen& s) {
             // Both rows are offered, and music answers 404, so its job fails and the list goes on
             // to maps.
             needs_screen(f, s);
             f.offer_need(s, 0, "sample-music", "music.zip");
             f.offer_need(s, 1, "sample-maps", "maps.zip");
             f.server().set_control(R"({"/music.zip": {"status": 404}})");
         },
         {press(ButtonId::needs_download), take(),
          run([](SetupActions&, Screen& s) {
              // The failed job was taken and row 1's download started from the list.
              ASSERT_TRUE(s.work);
              EXPECT_EQ(s.work->need_index, 1U);
          }),
          take()},
         State::needs, "Still missing: Sample Music. PLAY waits until it is found.", false,
         kNeedsMaps,
         {"needs: downloading 2", "needs: Sample Music not installed: the download failed: *",
          "work: GETTING SAMPLE MAPS'S GAME FILES", "needs: Sample Maps installed at {home}/Hexfall/Sample Maps/install"},
         {}, {"{home}/Hexfall/Sample Maps/install/sample-maps.key"}, {}, -1,
         [](SetupActions&, Screen& s) {
             // The reason after the prefix depends on how the failure is worded, so only the start
             // is checked.
             EXPECT_TRUE(s.rows[0].note.starts_with("the download failed: ")) << s.rows[0].note;
         }},
        {"PICK THEM MYSELF during a needs job", with_needs,
         [](SetupActions& f, Screen& s) {
             // A needs job under way, its download stalled, so PICK THEM MYSELF stops it.
             needs_screen(f, s);
             s.needs_phase = true;
             f.offer_need(s, 0, "sample-music", "music.zip");
             f.offer_need(s, 1, "sample-maps", "maps.zip");
             f.server().set_control(R"({"/music.zip": [{"stall_after": 0, "stall_seconds": 30}]})");
         },
         {press(ButtonId::needs_download),
          run([](SetupActions& f, Screen&) {
              // The take-over must meet a download already asked of the server.
              ASSERT_TRUE(wait_until([&f] { return f.server().requested("/music.zip", ""); }));
          }),
          press(ButtonId::pick_own), take()},
         State::needs, kTakeOver, true,
         kNeedsBoth,
         {}, {"work: GETTING SAMPLE MAPS'S GAME FILES"}, {}, {}, -1,
         [](SetupActions&, Screen& s) {
             // Taking over leaves no job and no request, and drops the rest of the list.
             EXPECT_FALSE(s.work);
             EXPECT_FALSE(s.pick_other_request);
             EXPECT_TRUE(s.download_list.empty());
         }},
        {"a needs answer during a row's own job waits for it", with_needs,
         [](SetupActions& f, Screen& s) {
             // Row 1 has a served zip, and row 0 will be installed from a picked zip by its own
             // job.
             needs_screen(f, s);
             f.offer_need(s, 1, "sample-maps", "maps.zip");
             f.make_need_zip(f.t() / "music.zip", "sample-music");
         },
         {pick(103, "{t}/music.zip"),
          run([](SetupActions&, Screen& s) {
              // The row's own job, kept to check that next_need leaves it running.
              const orvex::sdl::Work* own = s.work.get();
              // What taking a needs answer asked to download does.
              s.download_list = {1};
              // next_need sees a job running, so it starts nothing and keeps row 1 waiting on the
              // list.
              s.download_count = 1;
              s.next_need();
              EXPECT_EQ(s.work.get(), own);
              EXPECT_EQ(s.download_list, std::vector<std::uint64_t>{1});
          }),
          take(),
          run([](SetupActions&, Screen& s) {
              // Taking the row's own job goes on with the list and starts row 1's download.
              ASSERT_TRUE(s.work);
              EXPECT_EQ(s.work->need_index, 1U);
              EXPECT_EQ(s.work->title, "GETTING SAMPLE MAPS'S GAME FILES");
          }),
          take()},
         State::work, kBothMissing, false, "CANCEL",
         {"needs: Sample Music installed at {home}/Hexfall/Sample Music/install",
          "needs: Sample Maps installed at {home}/Hexfall/Sample Maps/install", "needs: all found"},
         {}, {"{home}/Hexfall/Sample Music/install/sample-music.key", "{home}/Hexfall/Sample Maps/install/sample-maps.key"},
         {}, 0, {}},
    };
    // A row that fails asserts out of play() alone; the loop goes on with the next row.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        play(row);
    }
}

} // namespace
