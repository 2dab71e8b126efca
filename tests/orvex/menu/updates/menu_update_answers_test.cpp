// What the menu makes of the launcher's news, the release page buttons, the
// check-at-start choice without a data folder, the download's progress, and
// which buttons the UPDATES page and the update prompt offer in each state.
#include "tests/orvex/menu/menu_fixture.h"

#include "orvex/update/notes/update_choices.h"
#include "tests/support/env_var.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace {

using menutest::button;

using menutest::MenuTest;
using menutest::Rgba;
using orvex::sdl::GameMenu;
using orvex::sdl::MenuButton;

const std::string kFromTheLauncher = "Update it from the launcher: it keeps this copy up to date.";

// Keeps, in order, the ids of the buttons whose group is 1; the tests compare these with the rows
// they expect on the UPDATES page, so buttons of other groups are left out.
std::vector<int> page_ids(const std::vector<MenuButton>& buttons)
{
    std::vector<int> ids;
    for (const MenuButton& b : buttons) {
        if (b.group == 1) {
            ids.push_back(b.id);
        }
    }
    return ids;
}

// A newer release with one signed download of `size` bytes (none at 0
// downloads) and a release page.
orvex::UpdateCheck offer(std::uint64_t size, bool downloads = true, const std::string& page = "https://example.org/v1.4.0")
{
    // State 2 is the same state the menu gives taken launcher news, and the tests treat it as an
    // offer. With downloads on, one download of `size` bytes is added even when `size` is 0. With
    // downloads off, the list stays empty and `size` is not used.
    orvex::UpdateCheck check;
    check.state = 2;
    check.tag = "kv9-v1.4.0";
    check.page = page;
    check.message = "Sample Quest 1.4.0 is out.";
    if (downloads) {
        orvex::UpdateDownload d;
        d.home = "github";
        d.package.size = size;
        check.downloads.push_back(d);
    }
    return check;
}

// Tests of what the menu answers with the update state set by hand through hold_update, so no
// catalog or network is involved.
class MenuUpdateAnswers : public MenuTest {
protected:
    // A game with a complete update source but no data folder, so that no
    // start-up check runs.
    orvex::sdl::MenuHooks source_hooks()
    {
        // Clearing the data folder is what keeps the start-up check from running. Every other
        // field is filled so that the source counts as complete. The key is 64 hex characters
        // long.
        orvex::sdl::MenuHooks made = hooks();
        made.data_folder.clear();
        made.version = "1.3.9";
        orvex::sdl::UpdateSource& s = made.update_source;
        s.key = "kv9";
        s.repo = "kv9-game";
        s.tag_prefix = "kv9-v";
        s.tag = "kv9-v1.3.9";
        s.catalogs = {"https://example.org/catalog.json"};
        s.keys = {std::string(64, 'a')};
        return made;
    }
};

// The launcher's news.

struct NewsCase {
    // `launcher` is the value for HEXFALL_LAUNCHER, and none leaves it unset. `value` is what
    // HEXFALL_UPDATE_AVAILABLE holds, and `taken` says whether the menu should accept it.
    const char* name;
    std::optional<std::string> launcher;
    std::string value;
    std::string tag;  // this copy's
    std::string line;  // the one log line about it; "" for none
    bool taken;
};

void PrintTo(const NewsCase& c, std::ostream* out)
{
    *out << c.name;
}

class LauncherNews : public MenuUpdateAnswers, public ::testing::WithParamInterface<NewsCase> {};

TEST_P(LauncherNews, IsTakenOnlyForANewerVersionOfThisGame)
{
    // Only log lines about the launcher's news are gathered, so other start-up lines do not affect
    // the test. Each case expects exactly that one line, or none.
    const NewsCase& c = GetParam();
    kv3test::EnvVar launcher("HEXFALL_LAUNCHER", c.launcher);
    kv3test::EnvVar news("HEXFALL_UPDATE_AVAILABLE", c.value);
    orvex::sdl::MenuHooks made = source_hooks();
    made.update_source.tag = c.tag;
    make_menu(std::move(made));
    const GameMenu::Impl& s = state();
    std::vector<std::string> about;
    for (const std::string& line : lines) {
        if (line.find("HEXFALL_UPDATE_AVAILABLE") != std::string::npos || line.starts_with("menu: the launcher")) {
            about.push_back(line);
        }
    }
    EXPECT_EQ(about, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    // Taken news counts as a finished check, so update_checked follows news_from_launcher.
    EXPECT_EQ(s.news_from_launcher, c.taken);
    EXPECT_EQ(s.update_checked, c.taken);
    if (c.taken) {
        EXPECT_EQ(s.known_update.state, 2);
        EXPECT_EQ(s.known_update.tag, c.value);
        // The refusal is the launcher sentence itself, so the menu points to the launcher instead
        // of updating on its own.
        EXPECT_EQ(s.known_update.message, "Sample Quest 1.4.0 is available. " + kFromTheLauncher);
        EXPECT_EQ(s.update_refusal, kFromTheLauncher);
    }
}

const std::string forty_nines = "kv9-v1.4." + std::string(45, '9');
// 35 ASCII bytes, then two-byte characters: the cut ends after five of them.
const std::string wide = "kv9-v" + std::string(20, '1') + std::string(10, '.') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";

// Only "Newer" is taken: it needs the launcher set, this game's kv9-v prefix, exactly three
// numbers, a version newer than 1.3.9, and a tag on this copy. Without the launcher nothing at all
// is logged. In the last two cases the logged value is cut: to 40 bytes for the nines, and at a
// character boundary for the wide value.
INSTANTIATE_TEST_SUITE_P(
    Values, LauncherNews,
    ::testing::Values(
        NewsCase{"Newer", "2.4.1", "kv9-v1.4.0", "kv9-v1.3.9", "menu: the launcher says kv9-v1.4.0 is out", true},
        NewsCase{"NotStartedByTheLauncher", std::nullopt, "kv9-v1.4.0", "kv9-v1.3.9", "", false},
        NewsCase{"AnotherGamesTag", "2.4.1", "osr-v1.4.0", "kv9-v1.3.9",
                 "menu: HEXFALL_UPDATE_AVAILABLE=osr-v1.4.0 ignored: not this game's tag (kv9-vX.Y.Z)", false},
        NewsCase{"TwoNumbers", "2.4.1", "kv9-v1.4", "kv9-v1.3.9",
                 "menu: HEXFALL_UPDATE_AVAILABLE=kv9-v1.4 ignored: not kv9-vX.Y.Z", false},
        NewsCase{"FourNumbers", "2.4.1", "kv9-v1.4.0.1", "kv9-v1.3.9",
                 "menu: HEXFALL_UPDATE_AVAILABLE=kv9-v1.4.0.1 ignored: not kv9-vX.Y.Z", false},
        NewsCase{"ThisVersion", "2.4.1", "kv9-v1.3.9", "kv9-v1.3.9",
                 "menu: HEXFALL_UPDATE_AVAILABLE=kv9-v1.3.9 ignored: not newer than this copy (1.3.9)", false},
        NewsCase{"NoOwnTag", "2.4.1", "kv9-v1.4.0", "",
                 "menu: HEXFALL_UPDATE_AVAILABLE=kv9-v1.4.0 ignored: this copy has no release tag", false},
        NewsCase{"CutToFortyCharacters", "2.4.1", forty_nines, "kv9-v1.3.9",
                 "menu: HEXFALL_UPDATE_AVAILABLE=" + forty_nines.substr(0, 40) + " ignored: not kv9-vX.Y.Z", false},
        NewsCase{"CutBetweenCharacters", "2.4.1", wide, "kv9-v1.3.9",
                 "menu: HEXFALL_UPDATE_AVAILABLE=" + wide.substr(0, 45) + " ignored: not kv9-vX.Y.Z", false}),
    [](const ::testing::TestParamInfo<NewsCase>& info) { return std::string(info.param.name); });

// The release page, from UPDATES (45) and from the prompt (49).

struct ReleasePageCase {
    // `id` is 45 for the RELEASE PAGE button on UPDATES or 49 for the one on the prompt. `opened`
    // says whether the open hook should be reached.
    const char* name;
    std::string page;
    int id;
    bool opened;
};

void PrintTo(const ReleasePageCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReleasePage : public MenuUpdateAnswers, public ::testing::WithParamInterface<ReleasePageCase> {};

TEST_P(ReleasePage, OnlyAWebPageIsOpened)
{
    const ReleasePageCase& c = GetParam();
    std::vector<std::string> asked;
    orvex::sdl::MenuHooks made = source_hooks();
    made.copy_kind = orvex::CopyKind::development;
    // The hook always reports success, so a "Could not open" status can only come from the menu
    // turning the address down before calling it.
    made.open_hook = [&asked](const std::string& address) {
        asked.push_back(address);
        return true;
    };
    make_menu(std::move(made));
    GameMenu::Impl& s = state();
    // The offer has no downloads, only a page, so the release page is what the test exercises.
    s.hold_update(offer(0, false, c.page), "");
    if (c.id == 49) {
        s.open_update_prompt();
    } else {
        s.open(1);
    }
    s.press(c.id);
    EXPECT_EQ(asked, c.opened ? std::vector<std::string>{c.page} : std::vector<std::string>{});
    // After the press, the menu is still shown only when the press came from UPDATES; a press on
    // the prompt leaves it hidden.
    EXPECT_EQ(s.shown, c.id == 45);
    if (!c.opened) {
        EXPECT_EQ(s.status, "Could not open " + c.page + ".");
        EXPECT_TRUE(s.status_is_error);
    } else {
        EXPECT_EQ(s.status, "");
    }
}

// Only the https address is handed to the hook. The file: and javascript: addresses are refused
// with an error status, whether the press comes from UPDATES or from the prompt.
INSTANTIATE_TEST_SUITE_P(
    Pages, ReleasePage,
    ::testing::Values(ReleasePageCase{"WebPageFromUpdates", "https://host.example.org/kv9/v1.4.0", 45, true},
                      ReleasePageCase{"FileFromUpdates", "file:///x", 45, false},
                      ReleasePageCase{"ScriptFromUpdates", "javascript:x", 45, false},
                      ReleasePageCase{"WebPageFromThePrompt", "https://host.example.org/kv9/v1.4.0", 49, true},
                      ReleasePageCase{"FileFromThePrompt", "file:///x", 49, false},
                      ReleasePageCase{"ScriptFromThePrompt", "javascript:x", 49, false}),
    [](const ::testing::TestParamInfo<ReleasePageCase>& info) { return std::string(info.param.name); });

// The check-at-start choice.

TEST_F(MenuUpdateAnswers, WithoutADataFolderTheChoiceChangesOnlyInTheMenu)
{
    // The current folder is switched to an empty one and set back before the last check. That
    // check shows that nothing was written relative to it while there was no data folder.
    const std::filesystem::path work = folder("work");
    std::filesystem::create_directories(work);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(work);
    make_menu(source_hooks());
    GameMenu::Impl& s = state();
    // 40 is the check-at-start box, and a press turns the choice over. It starts on, so one press
    // turns it off and logs that.
    s.press(40);
    EXPECT_FALSE(s.ask_at_start);
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), "menu: check at start: off") != lines.end());
    s.hold_update(offer(100), "");
    s.open_update_prompt();
    s.ask_at_start = true;
    // On the prompt, 48 also turns the choice off and closes the menu. The choice is set back on
    // just before the press so the change can be seen.
    s.press(48);
    EXPECT_FALSE(s.ask_at_start);
    EXPECT_FALSE(s.shown);
    std::filesystem::current_path(before);
    EXPECT_TRUE(std::filesystem::is_empty(work));
}

TEST_F(MenuUpdateAnswers, WithADataFolderTheChoiceIsSavedKeepingTheRest)
{
    // The earlier choices carry a last check and a last version. The press must rewrite only
    // ask_at_start and keep both of those.
    orvex::UpdateChoices earlier;
    earlier.last_check = 1700000000;
    earlier.last_version = "1.3.8";
    ASSERT_TRUE(orvex::write_update_choices(folder("data"), earlier));
    orvex::sdl::MenuHooks made = source_hooks();
    made.data_folder = folder("data");
    // No repository: no start-up check, which would write the choices too.
    made.update_source.repo.clear();
    make_menu(std::move(made));
    state().press(40);
    orvex::UpdateChoices saved = orvex::read_update_choices(folder("data"));
    EXPECT_FALSE(saved.ask_at_start);
    EXPECT_EQ(saved.last_check, 1700000000);
    EXPECT_EQ(saved.last_version, "1.3.8");
    // A second press turns the choice back on, and the saved file follows it.
    state().press(40);
    EXPECT_TRUE(orvex::read_update_choices(folder("data")).ask_at_start);
}

// The download's progress and its row.

struct ProgressCase {
    // `stored` is the thousandths that work_progress should hold. NaN and values below 0 give 0,
    // and values above 1 are capped at 1000.
    const char* name;
    double fraction;
    int stored;
};

void PrintTo(const ProgressCase& c, std::ostream* out)
{
    *out << c.name;
}

class ProgressRow : public MenuUpdateAnswers, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressRow, StoresThousandthsAndDrawsTheBarThatFar)
{
    const ProgressCase& c = GetParam();
    // The window is set to the 1280 by 720 design size, so design_pixel reads the same coordinates
    // the layout uses.
    window(1280, 720);
    make_menu(source_hooks());
    GameMenu::Impl& s = state();
    s.hold_update(offer(1500000), "");
    s.update_refusal.clear();
    s.open(1);
    // A job that only reports: no thread runs.
    s.work_kind = GameMenu::Impl::Work::update;
    // note_progress returns true while the job is not cancelled. It returns false once work_cancel
    // is set, as checked further down.
    EXPECT_TRUE(s.note_progress(c.fraction));
    EXPECT_EQ(s.work_progress.load(), c.stored);
    s.frame();
    // The progress row replaces the buttons; CHECK NOW stays CHECK NOW.
    EXPECT_EQ(page_ids(s.buttons), (std::vector<int>{40, 41}));
    EXPECT_EQ(button(s.buttons, 41)->label, "CHECK NOW");
    // The accent colour comes packed in 32 bits, red in the low byte and alpha in the high one,
    // and is unpacked here to compare with pixels.
    const std::uint32_t accent = s.colour(6);
    const Rgba bar{static_cast<int>(accent & 0xFF), static_cast<int>((accent >> 8) & 0xFF),
                   static_cast<int>((accent >> 16) & 0xFF), static_cast<int>(accent >> 24)};
    // The bar starts 1 after the page's left edge at 438 and spans 298 at 1000. For example, 500
    // thousandths ends it at 438 + 1 + 149 = 588. At or below 10 there is no bar to check left of
    // the end, and at or above 990 nothing to check right of it.
    const float end = 438 + 1 + 298 * static_cast<float>(c.stored) / 1000;
    if (c.stored > 10) {
        EXPECT_TRUE(menutest::near(design_pixel(end - 3, 576), bar, 2)) << design_pixel(end - 3, 576);
    }
    if (c.stored < 990) {
        EXPECT_FALSE(menutest::near(design_pixel(end + 3, 576), bar, 16)) << design_pixel(end + 3, 576);
    }
    s.work_cancel.store(true);
    EXPECT_FALSE(s.note_progress(0.5));
    // Sets back the job kind that was set by hand above.
    s.work_kind = GameMenu::Impl::Work::none;
}

INSTANTIATE_TEST_SUITE_P(Fractions, ProgressRow,
                         ::testing::Values(ProgressCase{"NotANumber", std::nan(""), 0},
                                           ProgressCase{"Half", 0.5, 500}, ProgressCase{"Whole", 1.0, 1000},
                                           ProgressCase{"Below", -0.25, 0}, ProgressCase{"Above", 3.0, 1000}),
                         [](const ::testing::TestParamInfo<ProgressCase>& info) {
                             return std::string(info.param.name);
                         });

// The page's variants.

enum class Page { no_source, not_checked, failed, offer, question, job, refused, no_page, launcher };

// `ids` are the page's group-1 button ids, in order.
struct PageVariant {
    const char* name;
    Page page;
    std::vector<int> ids;
    int primary;  // the primary button's id, 0 for none
};

void PrintTo(const PageVariant& c, std::ostream* out)
{
    *out << c.name;
}

class UpdatesPage : public MenuUpdateAnswers, public ::testing::WithParamInterface<PageVariant> {};

TEST_P(UpdatesPage, OffersTheButtonsOfItsState)
{
    const PageVariant& c = GetParam();
    window(1280, 720);
    orvex::sdl::MenuHooks made = source_hooks();
    // Without keys the update source is incomplete, and the page shows no buttons, not even the
    // check-at-start row.
    if (c.page == Page::no_source) {
        made.update_source.keys.clear();
    }
    // The news is set in every case, but only the launcher case sets HEXFALL_LAUNCHER, so only
    // there is the news taken.
    kv3test::EnvVar launcher("HEXFALL_LAUNCHER", c.page == Page::launcher ? std::optional<std::string>("2.4.1")
                                                                           : std::nullopt);
    kv3test::EnvVar news("HEXFALL_UPDATE_AVAILABLE", std::string("kv9-v1.4.0"));
    make_menu(std::move(made));
    GameMenu::Impl& s = state();
    switch (c.page) {
    case Page::failed: {
        orvex::UpdateCheck failed;
        failed.message = "No update could be checked for: the catalog did not answer.";
        s.hold_update(failed, "");
        break;
    }
    case Page::offer:
    case Page::question:
    case Page::job:
        s.hold_update(offer(100), "");
        s.update_refusal.clear();
        // The question case shows the confirm step. The job case marks a download as running,
        // without starting any thread.
        s.confirm_update = c.page == Page::question;
        s.work_kind = c.page == Page::job ? GameMenu::Impl::Work::update : GameMenu::Impl::Work::none;
        break;
    case Page::refused:
        s.hold_update(offer(100), "");
        s.update_refusal = "This copy can't update itself: get the new version from its release page.";
        break;
    case Page::no_page:
        s.hold_update(offer(0, false, ""), "");
        break;
    default:
        break;
    }
    // The confirm flag is saved around open(1) and put back afterwards, so the question case still
    // shows its question.
    const bool question = s.confirm_update;
    s.open(1);
    s.confirm_update = question;
    s.frame();
    EXPECT_EQ(page_ids(s.buttons), c.ids);
    // The id of the last button marked primary is kept, and it stays 0 when no button is primary.
    int primary = 0;
    for (const MenuButton& b : s.buttons) {
        primary = b.primary ? b.id : primary;
    }
    EXPECT_EQ(primary, c.primary);
    if (!c.ids.empty()) {
        // The check-at-start row: the box, and CHECK NOW at the right edge.
        EXPECT_EQ(button(s.buttons, 40)->label, "Check for updates when Sample Quest starts");
        const MenuButton* check = button(s.buttons, 41);
        // CHECK NOW ends at 1072, the page's right edge (438 + 634), on the same row as the box.
        EXPECT_FLOAT_EQ(check->x + check->w, 438 + 634);
        EXPECT_FLOAT_EQ(check->y, button(s.buttons, 40)->y);
    }
    if (c.page == Page::offer || c.page == Page::refused) {
        // With an offer or a refusal on the page, the check-at-start row starts 8 below 422.
        EXPECT_FLOAT_EQ(button(s.buttons, 40)->y, 422 + 8);
    }
    s.work_kind = GameMenu::Impl::Work::none;
}

// 42 appears only with an offer, and the question replaces it with 43 and 44, with 43 primary. A
// refusal offers 45, the release page, as primary. A running download, a failed check, an empty
// offer and the launcher's news leave only the check-at-start row.
INSTANTIATE_TEST_SUITE_P(
    States, UpdatesPage,
    ::testing::Values(PageVariant{"NoSource", Page::no_source, {}, 0},
                      PageVariant{"NotChecked", Page::not_checked, {40, 41}, 0},
                      PageVariant{"CheckFailed", Page::failed, {40, 41}, 0},
                      PageVariant{"Offer", Page::offer, {40, 41, 42}, 42},
                      PageVariant{"Question", Page::question, {40, 41, 43, 44}, 43},
                      PageVariant{"Downloading", Page::job, {40, 41}, 0},
                      PageVariant{"Refused", Page::refused, {40, 41, 45}, 45},
                      PageVariant{"NoDownloadsNoPage", Page::no_page, {40, 41}, 0},
                      PageVariant{"FromTheLauncher", Page::launcher, {40, 41}, 0}),
    [](const ::testing::TestParamInfo<PageVariant>& info) { return std::string(info.param.name); });

// The prompt's variants.

enum class Prompt { available, launcher, unfinished_offer, unfinished_no_page, unfinished_nothing };

// `labels` are the prompt's button labels, and `focus` is the id that has focus when the prompt
// opens.
struct PromptVariant {
    const char* name;
    Prompt prompt;
    std::vector<std::string> labels;  // in order
    int focus;
};

void PrintTo(const PromptVariant& c, std::ostream* out)
{
    *out << c.name;
}

class UpdatePrompt : public MenuUpdateAnswers, public ::testing::WithParamInterface<PromptVariant> {};

TEST_P(UpdatePrompt, OffersTheAnswersOfItsState)
{
    const PromptVariant& c = GetParam();
    window(1280, 720);
    kv3test::EnvVar launcher("HEXFALL_LAUNCHER", c.prompt == Prompt::launcher ? std::optional<std::string>("2.4.1")
                                                                               : std::nullopt);
    kv3test::EnvVar news("HEXFALL_UPDATE_AVAILABLE", std::string("kv9-v1.4.0"));
    make_menu(source_hooks());
    GameMenu::Impl& s = state();
    switch (c.prompt) {
    case Prompt::available:
    case Prompt::unfinished_offer:
        s.hold_update(offer(100), "");
        break;
    case Prompt::unfinished_no_page:
        s.hold_update(offer(100, true, ""), "");
        break;
    default:
        break;
    }
    if (c.prompt == Prompt::unfinished_offer || c.prompt == Prompt::unfinished_no_page
        || c.prompt == Prompt::unfinished_nothing) {
        // A set unfinished version changes the prompt. It offers RELEASE PAGE when the offer has a
        // page, and only OK when no newer release is held.
        s.unfinished_version = "1.4.0";
    }
    s.open_update_prompt();
    s.frame();
    EXPECT_TRUE(s.prompt_open);
    EXPECT_EQ(s.focus, c.focus);
    std::vector<std::string> labels;
    float bottom = 0;
    for (const MenuButton& b : s.buttons) {
        labels.push_back(b.label);
        // Every button must lie inside the prompt box, which spans 340 to 940 across.
        EXPECT_GT(b.x, 340);
        EXPECT_LT(b.x + b.w, 940);
        bottom = std::max(bottom, b.y + b.h);
    }
    EXPECT_EQ(labels, c.labels);
    // The box ends 24 below the button row.
    EXPECT_FALSE(menutest::near(design_pixel(640, bottom + 20), menutest::rgba(s.theme.veil), 4));
    EXPECT_TRUE(menutest::near(design_pixel(640, bottom + 28), menutest::rgba(s.theme.veil), 4));
    if (c.prompt != Prompt::launcher) {
        // NOT NOW (or OK) closes; the prompt with it.
        s.press(47);
        EXPECT_FALSE(s.shown);
        EXPECT_FALSE(s.prompt_open);
        EXPECT_EQ(s.unfinished_version, "");
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), "menu: the update prompt: NOT NOW") != lines.end());
    } else {
        // The launcher's news: UPDATE NOW is not there, and its id does nothing.
        s.press(46);
        EXPECT_TRUE(s.prompt_open);
    }
}

// The focus starts on UPDATE NOW when it is there and otherwise on 47, the button that closes. The
// launcher's news offers only LATER.
INSTANTIATE_TEST_SUITE_P(
    States, UpdatePrompt,
    ::testing::Values(PromptVariant{"Available", Prompt::available, {"UPDATE NOW", "NOT NOW", "DON'T ASK AGAIN"}, 46},
                      PromptVariant{"FromTheLauncher", Prompt::launcher, {"LATER"}, 47},
                      PromptVariant{"UnfinishedWithAnOffer", Prompt::unfinished_offer,
                                    {"UPDATE NOW", "RELEASE PAGE", "NOT NOW"}, 46},
                      PromptVariant{"UnfinishedWithoutAPage", Prompt::unfinished_no_page, {"UPDATE NOW", "NOT NOW"}, 46},
                      PromptVariant{"UnfinishedWithNothingNewer", Prompt::unfinished_nothing, {"OK"}, 47}),
    [](const ::testing::TestParamInfo<PromptVariant>& info) { return std::string(info.param.name); });

// UPDATE NOW on the prompt does not start the update. It opens UPDATES with the confirm question,
// focuses 43, and clears the unfinished version.
TEST_F(MenuUpdateAnswers, PromptUpdateNowAsksOnUpdates)
{
    make_menu(source_hooks());
    GameMenu::Impl& s = state();
    s.hold_update(offer(100), "");
    s.update_refusal.clear();
    s.unfinished_version = "1.4.0";
    s.open_update_prompt();
    s.press(46);
    EXPECT_TRUE(s.shown);
    EXPECT_FALSE(s.prompt_open);
    EXPECT_TRUE(s.confirm_update);
    EXPECT_EQ(s.tab, 1);
    EXPECT_EQ(s.focus, 43);
    EXPECT_EQ(s.unfinished_version, "");
}

// What the prompt says of the offer.

struct OfferCase {
    // `size` is the download's bytes, `backup` adds a backup hook, and `text` is the expected
    // prompt_offer sentence.
    const char* name;
    std::uint64_t size;
    bool downloads;
    bool backup;
    std::string text;
};

void PrintTo(const OfferCase& c, std::ostream* out)
{
    *out << c.name;
}

class PromptOffer : public MenuUpdateAnswers, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(PromptOffer, NamesTheVersionTheSizeAndTheBackup)
{
    const OfferCase& c = GetParam();
    orvex::sdl::MenuHooks made = source_hooks();
    if (c.backup) {
        // A backup hook that names "saves" adds the sentence about backing up saves and settings.
        made.update_source.backup_hook = [] { return std::vector<std::string>{"saves"}; };
    }
    make_menu(std::move(made));
    state().hold_update(offer(c.size, c.downloads), "");
    EXPECT_EQ(state().prompt_offer(), c.text);
}

const std::string see = " See what's new under UPDATES in the setup menu.";

// Sizes are shown in megabytes of 1,000,000 bytes, rounded half up. 1,499,999 gives 1, 1,500,000
// gives 2, and UINT64_MAX, about 18,446,744,073,709.55 MB, gives 18446744073710. A single byte
// still shows as 1 MB. A size of 0, or no downloads, gives no size sentence at all.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PromptOffer,
    ::testing::Values(OfferCase{"SizeZero", 0, true, false, "You have 1.3.9." + see},
                      OfferCase{"NoDownloads", 0, false, false, "You have 1.3.9." + see},
                      OfferCase{"OneByte", 1, true, false, "You have 1.3.9. The update is 1 MB." + see},
                      OfferCase{"JustUnderOneAndAHalf", 1499999, true, false, "You have 1.3.9. The update is 1 MB." + see},
                      OfferCase{"OneAndAHalf", 1500000, true, false, "You have 1.3.9. The update is 2 MB." + see},
                      OfferCase{"Largest", UINT64_MAX, true, false,
                                "You have 1.3.9. The update is 18446744073710 MB." + see},
                      OfferCase{"BackedUp", 2400000, true, true,
                                "You have 1.3.9. The update is 2 MB. Your saves and settings are backed up first."
                                    + see}),
    [](const ::testing::TestParamInfo<OfferCase>& info) { return std::string(info.param.name); });

} // namespace
