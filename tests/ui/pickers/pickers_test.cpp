/*
 * Tests the launcher's file and folder picker. Each test swaps the desktop dialog for a recorder
 * through picker_opener, asks with want_file or want_folder, calls open, and checks both the
 * request the dialog got and what take hands back. An answer comes from one of four places: a
 * scripted value, the hands-off flag (which cancels with no dialog), the dialog's callback on
 * another thread, or a callback that arrives after its picker is gone. The fixture saves and
 * restores the global hands_off flag and puts show_dialog back as the opener. The last test spawns
 * a probe program to check how KV3_POINTER_HANDS_OFF is read.
 */
#include "ui/pickers/pickers.h"

#include "orvex/sdl/picker.h"
#include "startup/program_paths.h"
#include "tests/support/build_paths.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The process environment, which run_probe copies into the probe's environment after dropping any
// KV3_POINTER_HANDS_OFF entry.
extern char** environ;

namespace {

// A run no script drives.
const sdlfe::ScriptedRun unscripted{};

namespace fs = std::filesystem;

// Stands in for the desktop dialog: keeps the request and a copy of the
// texts that are only valid during the call.
struct DialogRecorder {
    // The number of dialog opens. It is never reset by install, so tests that open more than once
    // set it to zero themselves.
    int calls = 0;
    orvex::sdl::PickerAsk ask;
    // Empty when the request had no default location, so a test can tell "no location" apart from
    // an empty text.
    std::optional<std::string> location;

    void install()
    {
        // The lambda captures this, so the recorder must outlive every open made while it is
        // installed; TearDown puts show_dialog back before the fixture goes away.
        orvex::sdl::picker_opener() = [this](const orvex::sdl::PickerAsk& request) {
            ++calls;
            ask = request;
            // Cleared on every call so that a request without a location does not show the
            // previous request's location, as the second open in
            // PerGamePickerStartsInTheGamesFolder needs.
            location.reset();
            if (request.default_location != nullptr) {
                location = request.default_location;
            }
        };
    }
};

class PickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Forced off so that open takes the dialog path whatever the test environment set; the
        // saved value is put back in TearDown.
        saved_hands_off = sdlfe::hands_off();
        sdlfe::hands_off() = false;
        dialog.install();
    }
    void TearDown() override
    {
        sdlfe::hands_off() = saved_hands_off;
        orvex::sdl::picker_opener() = orvex::sdl::show_dialog;
    }

    DialogRecorder dialog;
    bool saved_hands_off = false;
};

TEST_F(PickerTest, ScriptedAnswersAndWhatOpensTheDialog)
{
    struct Case {
        const char* value;
        bool dialog_opens;
        bool cancelled;
        const char* path;
    };
    // Only the exact forms "path:" and "cancel" are answered by the script. "Cancel" with a
    // capital and a bare path both open the dialog, and "path:" with nothing after it answers an
    // empty path that is not cancelled.
    const Case cases[] = {
        {"path:/games/kv3.zip", false, false, "/games/kv3.zip"},
        {"path:", false, false, ""},
        {"cancel", false, true, ""},
        {"Cancel", true, false, ""},
        {"/games/kv3.zip", true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        sdlfe::ScriptedRun script;
        script.picker = c.value;
        // The recorder lives across loop passes, so its count is zeroed for each case.
        dialog.calls = 0;
        sdlfe::Picker picker;
        picker.want_file(130, sdlfe::download_filters());
        picker.open(nullptr, nullptr, {}, script);
        EXPECT_EQ(dialog.calls, c.dialog_opens ? 1 : 0);
        const auto taken = picker.take();
        // When the dialog opened, no answer exists yet and the want stays pending until the
        // callback fires.
        if (c.dialog_opens) {
            EXPECT_FALSE(taken);
            EXPECT_TRUE(picker.wanted());
            continue;
        }
        ASSERT_TRUE(taken);
        EXPECT_EQ(taken->purpose, 130);
        EXPECT_EQ(taken->cancelled, c.cancelled);
        EXPECT_EQ(taken->path, c.path);
        EXPECT_FALSE(picker.wanted());
        EXPECT_FALSE(picker.take()) << "an answer is taken once";
    }
}

TEST_F(PickerTest, RequestCarriesKindFiltersAndNoLocationWithoutAGamePage)
{
    sdlfe::Picker picker;
    picker.want_file(180, sdlfe::PickerFilters{});
    // A fresh want is first a notice, and take gives nothing until open has run.
    EXPECT_TRUE(picker.notice());
    EXPECT_FALSE(picker.take()) << "nothing is taken before the notice frame";
    picker.open(nullptr, nullptr, {}, unscripted);
    ASSERT_EQ(dialog.calls, 1);
    // Kind 0 is a file request; empty PickerFilters reach the dialog as a null filter list.
    EXPECT_EQ(dialog.ask.kind, 0);
    EXPECT_EQ(dialog.ask.filters, nullptr);
    EXPECT_FALSE(dialog.location);

    picker.want_file(11, sdlfe::find_filters());
    picker.open(nullptr, nullptr, {}, unscripted);
    // The dialog gets the filter table's own pointer, not a copy, with its 4 entries.
    EXPECT_EQ(dialog.ask.filters, sdlfe::find_filters().filters);
    EXPECT_EQ(dialog.ask.filter_count, 4);

    // A folder request keeps the last filters; the folder dialog ignores them.
    picker.want_folder(37);
    EXPECT_TRUE(picker.folder());
    picker.open(nullptr, nullptr, {}, unscripted);
    EXPECT_EQ(dialog.ask.kind, 1);
    EXPECT_EQ(dialog.ask.filter_count, 4);
    // The callback's userdata is the picker's answer slot, which is where an answer from the
    // dialog is written.
    EXPECT_EQ(dialog.ask.userdata, &picker.answer());
}

TEST_F(PickerTest, PerGamePickerStartsInTheGamesFolder)
{
    uitest::Scratch scratch;
    const fs::path home = scratch.path() / "home";
    fs::create_directories(home / "Hexfall" / "Korvath 3");
    // HOME and XDG_DATA_HOME point into the scratch folder, so the game-folder lookup finds the
    // folder created above.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (scratch.path() / "data").c_str(), 1);

    const sdlfe::pickers_detail::PlaceGame game{"kv3", "Korvath 3", "kv3"};
    sdlfe::Picker picker;
    testing::internal::CaptureStdout();
    picker.want_file(180, sdlfe::PickerFilters{});
    picker.open(nullptr, &game, {}, unscripted);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(dialog.location);
    // The start location is the game's folder with a trailing slash.
    EXPECT_EQ(*dialog.location, (home / "Hexfall" / "Korvath 3").string() + "/");
    EXPECT_NE(log.find("kv3: launcher: games: kv3: the picker starts at " + *dialog.location +
                       " (the family folder's game folder)"),
              std::string::npos)
        << log;

    // Only purpose 180 starts in the game's place.
    picker.want_file(130, sdlfe::download_filters());
    picker.open(nullptr, &game, {}, unscripted);
    EXPECT_FALSE(dialog.location);
}

TEST_F(PickerTest, ShotIsSavedBeforeTheDialogOpens)
{
    sdlfe::ScriptedRun script;
    script.picker_shot = "/tmp/notice.bmp";
    std::vector<std::string> order;
    // Replaces the recorder so that the shot and the dialog are logged in the order they happen;
    // TearDown still restores show_dialog.
    orvex::sdl::picker_opener() = [&](const orvex::sdl::PickerAsk&) { order.push_back("dialog"); };
    sdlfe::Picker picker;
    picker.want_file(11, sdlfe::find_filters());
    picker.open(nullptr, nullptr, [&](const std::string& file) { order.push_back("shot " + file); }, script);
    EXPECT_EQ(order, (std::vector<std::string>{"shot /tmp/notice.bmp", "dialog"}));
    // The notice is over once open has run.
    EXPECT_FALSE(picker.notice());
}

TEST_F(PickerTest, AnswerArrivesOnAnotherThread)
{
    struct Case {
        std::vector<const char*> files;
        bool null_list;
        bool cancelled;
        const char* path;
    };
    // A list's first entry is the answer. A list holding only its null end, or no list at all,
    // means cancelled.
    const Case cases[] = {
        {{"/discs/kv3.cue", "/discs/other.cue", nullptr}, false, false, "/discs/kv3.cue"},
        {{nullptr}, false, true, ""},
        {{}, true, true, ""},
    };
    for (const Case& c : cases) {
        sdlfe::Picker picker;
        picker.want_file(20, sdlfe::disc_filters());
        picker.open(nullptr, nullptr, {}, unscripted);
        ASSERT_EQ(dialog.ask.callback, &orvex::sdl::picker_answered);
        EXPECT_FALSE(picker.take());
        // The callback runs on its own thread and is joined before take, as a desktop dialog may
        // answer off the main thread; the last argument is a filter index of 0.
        std::thread answerer([&] { dialog.ask.callback(dialog.ask.userdata, c.null_list ? nullptr : c.files.data(), 0); });
        answerer.join();
        const auto taken = picker.take();
        ASSERT_TRUE(taken);
        EXPECT_EQ(taken->purpose, 20);
        EXPECT_EQ(taken->cancelled, c.cancelled);
        EXPECT_EQ(taken->path, c.path);
    }
}

// A desktop dialog can outlive the launcher that opened it; its answer must
// land in memory that still exists (the sanitizer build checks this) and
// never in a later picker's answer.
TEST_F(PickerTest, LateAnswerAfterTheOwnerIsGone)
{
    orvex::sdl::PickerAsk late;
    {
        sdlfe::Picker gone;
        gone.want_file(11, sdlfe::find_filters());
        gone.open(nullptr, nullptr, {}, unscripted);
        // Keeps a copy of the request, including its userdata and callback, past the picker's
        // lifetime.
        late = dialog.ask;
    }
    sdlfe::Picker next;
    next.want_file(13, sdlfe::patch_filters());
    next.open(nullptr, nullptr, {}, unscripted);
    // The next picker's answer lives elsewhere, so the late callback cannot write into it.
    EXPECT_NE(dialog.ask.userdata, late.userdata);

    const char* const files[] = {"/late/answer.zip", nullptr};
    std::thread answerer([&] { late.callback(late.userdata, files, 0); });
    answerer.join();
    EXPECT_FALSE(next.take()) << "the late answer reached the next picker";

    const char* const own[] = {"/patch.zip", nullptr};
    // The current request's own callback, called on this thread, still reaches next.
    dialog.ask.callback(dialog.ask.userdata, own, 0);
    const auto taken = next.take();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->purpose, 13);
    EXPECT_EQ(taken->path, "/patch.zip");
}

TEST_F(PickerTest, HandsOffCancelsWithoutADialog)
{
    // The test is only meaningful when pickers_detail::hooked holds.
    ASSERT_TRUE(sdlfe::pickers_detail::hooked);
    sdlfe::hands_off() = true;
    sdlfe::Picker picker;
    picker.want_folder(41);
    testing::internal::CaptureStdout();
    picker.open(nullptr, nullptr, {}, unscripted);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(dialog.calls, 0);
    // The log names the folder picker, the hands-off cancel and the time the call took, in that
    // order.
    EXPECT_NE(log.find("kv3: launcher: the folder picker asked for\n"
                       "kv3: launcher: no picker in a run no player is at: cancelled\n"
                       "kv3: launcher: the picker's call took "),
              std::string::npos)
        << log;
    // The cancelled answer is ready at once, with no callback involved.
    const auto taken = picker.take();
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->cancelled);
    EXPECT_EQ(taken->purpose, 41);
}

// out is the probe's standard output. status is filled by waitpid and stays -1 when the spawn
// fails.
struct ProbeRun {
    std::string out;
    int status = -1;
};

// Runs the picker probe with KV3_POINTER_HANDS_OFF set to `value` (or unset).
ProbeRun run_probe(const std::optional<std::string>& value, const fs::path& scratch)
{
    std::vector<std::string> env_texts;
    // Copies every entry except an existing KV3_POINTER_HANDS_OFF, so that each case controls the
    // variable alone.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::string(*entry).rfind("KV3_POINTER_HANDS_OFF=", 0) != 0) {
            env_texts.emplace_back(*entry);
        }
    }
    if (value) {
        env_texts.push_back("KV3_POINTER_HANDS_OFF=" + *value);
    }
    std::vector<char*> env = kv3test::c_strings(env_texts);

    const fs::path out_file = scratch / "probe.out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The probe's file descriptor 1 goes to a file that is truncated on every run, so out holds
    // only this run's output.
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = kv3test::binary_dir() + "/tests/picker_probe";
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    ProbeRun run;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data()) == 0) {
        waitpid(pid, &run.status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(out_file);
    // Reads the whole file, including when the probe wrote nothing.
    run.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

TEST(PickerHandsOff, OnlyUnsetEmptyOrZeroLetTheDialogOpen)
{
    struct Case {
        std::optional<std::string> value;
        bool dialog;
    };
    // Only unset, empty or "0" open the dialog. "00" does not, so the value is compared as text,
    // not read as a number.
    const Case cases[] = {
        {std::nullopt, true}, {"0", true}, {"", true}, {"00", false}, {"1", false}, {"yes", false},
    };
    uitest::Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or("(unset)"));
        const ProbeRun run = run_probe(c.value, scratch.path());
        ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.out;
        EXPECT_EQ(run.out.find("dialog opened") != std::string::npos, c.dialog) << run.out;
        EXPECT_EQ(run.out.find("no picker in a run no player is at: cancelled") != std::string::npos, !c.dialog)
            << run.out;
        // Every run ends with a cancelled answer, whether it came from the dialog path or from
        // hands-off.
        EXPECT_NE(run.out.find("answered cancelled"), std::string::npos) << run.out;
    }
}

} // namespace
