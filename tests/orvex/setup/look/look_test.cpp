// Looking at a place for the sample game's original files: folders, its
// disc image and downloads made by the real tools, and picked files that
// stand for their folder, with the game's look_hook and why_not_hook
// switched row by row.
#include "orvex/setup/look/look.h"

#include "tests/support/kit_sample_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using orvex::sdl::detail::look;

// Each value is one behaviour of the look_hook built in set_hooks: finds fills a Found for this
// game at "hook:" plus the path, and the others then clear where, mark it cancelled, answer false,
// throw, or rename the game to "other" or "Sample".
enum class LookHook { none, finds, finds_without_where, finds_stopped, refuses, throws, other_key, key_in_capitals };
enum class WhyNot { none, empty, throws, for_picked, for_where };

// The fields of a Found a look decides, as "kind=1 game=sample version=1.2
// where=/x" and " cancelled" when it was stopped.
std::string fields(const orvex::Found& found)
{
    // kind and where are always written, game and version only when set, so an untouched Found
    // reads "kind=0 where=".
    std::string text = "kind=" + std::to_string(found.kind);
    if (!found.game.empty()) {
        text += " game=" + found.game;
    }
    if (!found.version.empty()) {
        text += " version=" + found.version;
    }
    text += " where=" + found.where;
    return found.cancelled ? text + " cancelled" : text;
}

// Replaces every occurrence of name with value, e.g. replaced("{where}/{where}", "{where}", "/t")
// gives "/t//t".
std::string replaced(std::string text, const std::string& name, const std::string& value)
{
    // The next search starts after the inserted value, so a value that itself holds name is not
    // replaced again and the loop ends.
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
        text.replace(at, name.size(), value);
    }
    return text;
}

// Builds the places the rows look at: "copy" holds this game at 1.2 with a readme, "other" holds
// another game's copy at 2.0, "plain" holds an unrelated file, "empty" holds nothing, and
// "refused" holds a key file the probes reject.
class Look : public test_support::KitSampleTest {
protected:
    void SetUp() override
    {
        KitSampleTest::SetUp();
        installed_copy("copy", "1.2");
        write("copy/readme.txt", "Sample Quest\n");
        installed_copy("other", "2.0", "other");
        write("plain/notes.txt", "nothing of the game\n");
        std::filesystem::create_directories(path("empty"));
        // A key file holding only a newline; the rows looking at "refused" expect its report line
        // "sample.key: not a file of Sample Quest."
        write(std::string("refused/") + kv3test::kSampleKeyFile, "\n");
        // Every probe check is counted.
        for (orvex::FileProbe& probe : game.probes.probes) {
            // The shared counter is captured by value, so each stored check counts into the
            // fixture's counter, which look_at sets back to zero; the verdict is still
            // sample_verdict's, so what the probes decide is unchanged.
            probe.check = [calls = probe_calls](const std::vector<unsigned char>& bytes) {
                ++*calls;
                return kv3test::sample_verdict(bytes);
            };
        }
    }

    // Switches the game's look_hook and why_not_hook; both note the paths
    // they were asked about, as "picked" or "where".
    void set_hooks(LookHook hook, WhyNot why_not, const std::string& where, const std::string& picked)
    {
        // Turns a full path into "picked" or "where" so rows can name what was asked without the
        // test folder; picked is checked first, and any other path is kept as it is, e.g. "/x"
        // stays "/x".
        const auto seen = [where, picked](const std::string& asked) {
            return asked == picked ? std::string("picked") : asked == where ? std::string("where") : asked;
        };
        // Both hooks are cleared on every call, so a row asking for no hook never inherits the
        // previous row's hook.
        game.look_hook = nullptr;
        if (hook != LookHook::none) {
            // Every field is filled before the switch, so a hook that refuses or throws still
            // leaves a full Found behind; the rows then expect kind=0, showing that look drops
            // that Found.
            game.look_hook = [this, hook, seen](const std::string& path, orvex::Found* found) {
                hook_asked.push_back(seen(path));
                found->kind = 1;
                found->game = kv3test::kSampleKey;
                found->version = "9";
                found->where = "hook:" + path;
                switch (hook) {
                case LookHook::finds_without_where: found->where.clear(); break;
                case LookHook::finds_stopped: found->cancelled = true; break;
                case LookHook::refuses: return false;
                case LookHook::throws: throw std::runtime_error("the hook failed");
                case LookHook::other_key: found->game = "other"; break;
                case LookHook::key_in_capitals: found->game = "Sample"; break;
                // finds, and none (which never gets here), keep the Found as filled above.
                default: break;
                }
                return true;
            };
        }
        game.why_not_hook = nullptr;
        if (why_not != WhyNot::none) {
            game.why_not_hook = [this, why_not, seen](const std::string& path) {
                const std::string asked = seen(path);
                why_not_asked.push_back(asked);
                // The path is recorded before throwing, so why_not_asked shows that after a throw
                // about the picked file the place is not asked.
                if (why_not == WhyNot::throws) {
                    throw std::runtime_error("the hook failed");
                }
                if ((why_not == WhyNot::for_picked && asked == "picked") ||
                    (why_not == WhyNot::for_where && asked == "where")) {
                    // For a picked file ending in plain/notes.txt this gives "Not in notes.txt".
                    return "Not in " + std::filesystem::path(path).filename().string();
                }
                return std::string();
            };
        }
    }

    // Clears what the last call recorded before looking; each progress report is kept, and
    // answering go_on false is what the stopped-scan rows use to end the scan after its first
    // report.
    orvex::sdl::InstallResult look_at(const std::string& where, const std::string& picked, bool go_on = true)
    {
        hook_asked.clear();
        why_not_asked.clear();
        reports.clear();
        *probe_calls = 0;
        // Filled with a stale answer first: the look replaces all of it.
        found.kind = 2;
        found.game = "stale";
        found.report = "stale";
        found.label = "stale";
        // The look writes into the fixture's found, which fields and the stale checks read after
        // the call.
        return look(game, where, picked, &found, [this, go_on](const orvex::sdl::Progress& progress) {
            reports.push_back(progress);
            return go_on;
        });
    }

    orvex::sdl::Game game = kv3test::sample_game();
    orvex::Found found;
    // Shared so the probe checks stored inside game can reach the same counter the rows read.
    std::shared_ptr<int> probe_calls = std::make_shared<int>(0);
    std::vector<std::string> hook_asked;
    std::vector<std::string> why_not_asked;
    std::vector<orvex::sdl::Progress> reports;
};

using Asked = std::vector<std::string>;

// Each row sets both hooks, looks once and checks the result, the Found and who was asked what, in
// row order; fixture state carries over except what set_hooks and look_at reset.
TEST_F(Look, WhatIsFoundAndWhatThePlayerIsTold)
{
    disc_image("sample.iso", "2.0");
    zip_download("sample.zip", "1.2");
    seven_zip_download("sample.7z", "3.0");

    struct Row {
        const char* what;
        std::string where;
        std::string picked;
        LookHook hook;
        WhyNot why_not;
        bool ok;
        // {where} and {picked} stand for the two paths.
        std::string message;
        std::string found;
        Asked hook_asked;
        Asked why_not_asked;
        // How many key files the probes read: zero where the place has no key file or the hook's
        // answer made the scan unneeded.
        int probe_calls;
    };
    const std::string no_copy = "No copy of Sample Quest was found in ";
    const std::string mine = "kind=1 game=sample version=9 where=";
    // An empty Found: kind 0, no game or version, and the place asked as where.
    const std::string nothing = "kind=0 where={where}";
    const LookHook no_hook = LookHook::none;
    const WhyNot no_words = WhyNot::none;
    const Row rows[] = {
        {"the probes find an installed copy", "copy", "", no_hook, no_words, true, "",
         "kind=1 game=sample version=1.2 where={where}", {}, {}, 1},
        {"the probes' find is taken before any hook is asked", "copy", "", LookHook::finds, WhyNot::for_where, true, "",
         "kind=1 game=sample version=1.2 where={where}", {}, {}, 1},
        {"a hook refusing the picked file leaves the probes' find", "copy", "copy/readme.txt", LookHook::refuses,
         no_words, true, "", "kind=1 game=sample version=1.2 where={where}", {"picked"}, {}, 1},
        {"the hook finds the picked file: the folder is not scanned", "plain", "plain/notes.txt", LookHook::finds,
         no_words, true, "", mine + "hook:{picked}", {"picked"}, {}, 0},
        {"the hook finds a place the probes do not know", "plain", "", LookHook::finds, no_words, true, "",
         mine + "hook:{where}", {"where"}, {}, 0},
        {"another game's copy", "other", "", no_hook, no_words, false, no_copy + "other.",
         "kind=1 game=other version=2.0 where={where}", {}, {}, 1},
        {"another game's copy that the hook takes for this game", "other", "", LookHook::finds, no_words, true, "",
         mine + "hook:{where}", {"where"}, {}, 1},
        {"a hook naming another game", "plain", "plain/notes.txt", LookHook::other_key, no_words, false,
         no_copy + "notes.txt.", nothing, {"picked", "where"}, {}, 0},
        {"a hook naming the key in other letter case", "plain", "plain/notes.txt", LookHook::key_in_capitals,
         no_words, false, no_copy + "notes.txt.", nothing, {"picked", "where"}, {}, 0},
        {"a hook that throws", "plain", "plain/notes.txt", LookHook::throws, no_words, false,
         no_copy + "notes.txt.", nothing, {"picked", "where"}, {}, 0},
        {"a hook filling a Found and answering no", "plain", "", LookHook::refuses, no_words, false,
         no_copy + "plain.", nothing, {"where"}, {}, 0},
        {"the hook leaves where empty: the picked file", "plain", "plain/notes.txt", LookHook::finds_without_where,
         no_words, true, "", mine + "{picked}", {"picked"}, {}, 0},
        {"the hook leaves where empty: the place", "plain", "", LookHook::finds_without_where, no_words, true, "",
         mine + "{where}", {"where"}, {}, 0},
        {"the hook's answer stopped: found, and said so", "plain", "plain/notes.txt", LookHook::finds_stopped,
         WhyNot::for_where, true, "Stopped. Nothing was changed.", mine + "hook:{picked} cancelled", {"picked"}, {},
         0},
        {"nothing, no hooks", "plain", "", no_hook, no_words, false, no_copy + "plain.", nothing, {}, {}, 0},
        {"a missing place", "missing", "", no_hook, no_words, false, no_copy + "missing.", nothing, {}, {}, 0},
        {"why-not answers empty for both paths", "plain", "plain/notes.txt", no_hook, WhyNot::empty, false,
         no_copy + "notes.txt.", nothing, {}, {"picked", "where"}, 0},
        {"why-not throws at once", "plain", "plain/notes.txt", no_hook, WhyNot::throws, false,
         no_copy + "notes.txt.", nothing, {}, {"picked"}, 0},
        {"why-not answers for the picked file", "plain", "plain/notes.txt", LookHook::refuses, WhyNot::for_picked,
         false, "Not in notes.txt", nothing, {"picked", "where"}, {"picked"}, 0},
        {"why-not answers for the place only", "plain", "plain/notes.txt", no_hook, WhyNot::for_where, false,
         "Not in plain", nothing, {}, {"picked", "where"}, 0},
        {"why-not without a picked file", "plain", "", no_hook, WhyNot::for_where, false, "Not in plain", nothing,
         {}, {"where"}, 0},
        {"a place ending in a slash is named whole", "empty/", "", no_hook, no_words, false, no_copy + "{where}.",
         nothing, {}, {}, 0},
        {"the report's first line says why", "refused", "", no_hook, no_words, false,
         no_copy + "refused. sample.key: not a file of Sample Quest.", nothing, {}, {}, 1},
        {"the same through a place ending in a slash", "refused/", "", no_hook, no_words, false,
         no_copy + "{where}. sample.key: not a file of Sample Quest.", nothing, {}, {}, 1},
        {"the disc image", "sample.iso", "", no_hook, no_words, true, "",
         "kind=2 game=sample version=2.0 where={where}", {}, {}, 1},
        {"a zip download of an installed copy", "sample.zip", "", no_hook, no_words, true, "",
         "kind=1 game=sample version=1.2 where={where}", {}, {}, 1},
        {"a 7z download holding the disc image", "sample.7z", "", no_hook, no_words, true, "",
         "kind=2 game=sample version=3.0 where={where}", {}, {}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string where = path(row.where);
        // With no picked file the empty string is passed as it is, not a path inside the test
        // folder.
        const std::string picked = row.picked.empty() ? "" : path(row.picked);
        const auto paths = [&](const std::string& text) {
            return replaced(replaced(text, "{where}", where), "{picked}", picked);
        };
        set_hooks(row.hook, row.why_not, where, picked);
        const orvex::sdl::InstallResult result = look_at(where, picked);
        EXPECT_EQ(result.ok, row.ok);
        // Only finds_stopped marks a stop here, since every row's callback answers go on.
        EXPECT_EQ(result.stopped, row.hook == LookHook::finds_stopped);
        EXPECT_EQ(result.message, paths(row.message));
        // A look fills neither folder nor detail, whatever the row.
        EXPECT_EQ(result.folder, "");
        EXPECT_EQ(result.detail, "");
        EXPECT_EQ(fields(found), paths(row.found));
        // Neither label nor report may keep the stale text look_at put there, so look replaces
        // them even when nothing is found.
        EXPECT_NE(found.label, "stale");
        EXPECT_NE(found.report, "stale");
        EXPECT_EQ(hook_asked, row.hook_asked);
        EXPECT_EQ(why_not_asked, row.why_not_asked);
        EXPECT_EQ(*probe_calls, row.probe_calls);
    }
}

// The probes' why_not becomes the message's tail: blank text adds nothing, leading spaces are
// dropped, an ending ".", "!" or "?" is kept, any other ending gets ".", and a line break is shown
// as "?".
TEST_F(Look, TheReportsFirstLineEndsTheSentence)
{
    disc_image("sample.iso", "2.0");
    const std::string no_copy = "No copy of Sample Quest was found in sample.iso.";
    struct Row {
        const char* why_not;
        std::string message;
    };
    const Row rows[] = {
        {"", no_copy},
        {"   ", no_copy},
        {"it is a demo disc!", no_copy + " it is a demo disc!"},
        {"is it?", no_copy + " is it?"},
        {"  it is damaged", no_copy + " it is damaged."},
        {"it is damaged.", no_copy + " it is damaged."},
        {"a line\nforged", no_copy + " a line?forged."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why_not);
        // The checks are replaced for each row, so every key file read answers with that row's
        // why_not and no calls are counted.
        for (orvex::FileProbe& probe : game.probes.probes) {
            probe.check = [why_not = std::string(row.why_not)](const std::vector<unsigned char>&) {
                orvex::ProbeVerdict verdict;
                verdict.why_not = why_not;
                return verdict;
            };
        }
        const orvex::sdl::InstallResult result = look_at(path("sample.iso"), "");
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, row.message);
    }
}

TEST_F(Look, OnlyTheFirstLineOfALongerReportIsTold)
{
    // Two key files in one zip make a report of two lines, the empty one under a/ first.
    kv3test::make_zip(path("two.zip"), {{"a/sample.key", "\n"}, {"b/sample.key", " 1.0\n"}});
    const orvex::sdl::InstallResult result = look_at(path("two.zip"), "");
    // The first line break must not be the report's last character, so the report really goes on
    // past its first line.
    ASSERT_NE(found.report.find('\n'), found.report.size() - 1) << found.report;
    EXPECT_EQ(result.message,
              "No copy of Sample Quest was found in two.zip. a/sample.key: not a file of Sample Quest.");
}

// Each report is titled with the place's file name and has no detail, its fraction never falls and
// stays at most 1, and at least one line names the key file.
TEST_F(Look, ProgressIsTitledWithThePlaceAndAsksOnly)
{
    zip_download("sample.zip", "1.2");
    const orvex::sdl::InstallResult result = look_at(path("sample.zip"), "");
    ASSERT_TRUE(result.ok) << result.message;
    ASSERT_FALSE(reports.empty());
    double last = 0;
    bool key_file_named = false;
    for (const orvex::sdl::Progress& report : reports) {
        EXPECT_EQ(report.title, "Looking into sample.zip");
        EXPECT_EQ(report.detail, "");
        EXPECT_GE(report.fraction, last);
        EXPECT_LE(report.fraction, 1.0);
        last = report.fraction;
        // ends_with needs C++20.
        key_file_named = key_file_named || report.line.ends_with("sample.key");
    }
    EXPECT_TRUE(key_file_named);

    // Without a callback the scan goes on unasked.
    EXPECT_TRUE(look(game, path("sample.zip"), "", &found, {}).ok);
}

// The callback answers stop at its first report: the place is never handed to the hook and why_not
// is never asked, even with for_where set; only a picked file still reaches the hook.
TEST_F(Look, AStoppedScanAsksNoHookAndChangesNothing)
{
    zip_download("sample.zip", "1.2");
    struct Row {
        const char* what;
        std::string picked;
        LookHook hook;
        Asked hook_asked;
    };
    const Row rows[] = {
        {"no picked file", "", LookHook::finds, {}},
        {"a picked file the hook refuses", "plain/notes.txt", LookHook::refuses, {"picked"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string picked = row.picked.empty() ? "" : path(row.picked);
        set_hooks(row.hook, WhyNot::for_where, path("sample.zip"), picked);
        const orvex::sdl::InstallResult result = look_at(path("sample.zip"), picked, false);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(result.message, "Stopped. Nothing was changed.");
        // The stopped Found keeps no game and names the place, marked cancelled.
        EXPECT_EQ(fields(found), "kind=0 where=" + path("sample.zip") + " cancelled");
        EXPECT_EQ(reports.size(), 1u);
        EXPECT_EQ(hook_asked, row.hook_asked);
        EXPECT_EQ(why_not_asked, Asked{});
    }
}

TEST_F(Look, ScanPathTakesOnlyThisGamesAnswer)
{
    // With the sample game's own hooks, scan_path on the copy folder gives an empty Found with no
    // where.
    EXPECT_EQ(fields(orvex::sdl::detail::scan_path(game, path("copy"))), "kind=0 where=");
    set_hooks(LookHook::finds_without_where, WhyNot::none, "", "");
    // With where and picked both empty, seen passes "/x" through, and the hook's empty where is
    // filled with the path scanned.
    EXPECT_EQ(fields(orvex::sdl::detail::scan_path(game, "/x")), "kind=1 game=sample version=9 where=/x");
    set_hooks(LookHook::key_in_capitals, WhyNot::none, "", "");
    // "Sample" is not this game's key, so the hook's answer is dropped whole.
    EXPECT_EQ(fields(orvex::sdl::detail::scan_path(game, "/x")), "kind=0 where=");
    // A hook answering yes about this game with nothing found keeps its
    // Found, without a place.
    game.look_hook = [](const std::string&, orvex::Found* found) {
        found->game = kv3test::kSampleKey;
        found->report = "  kept\n";
        return true;
    };
    // No kind and no where were set, yet the game and the report text, spaces and line break
    // included, come back as the hook left them.
    const orvex::Found kept = orvex::sdl::detail::scan_path(game, "/x");
    EXPECT_EQ(fields(kept), "kind=0 game=sample where=");
    EXPECT_EQ(kept.report, "  kept\n");
}

} // namespace
