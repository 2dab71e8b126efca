// The buttons the pages offer for what the game gave, where they stand, and
// that a layout pass and a drawing pass add the same ones.
#include "tests/orvex/menu/menu_fixture.h"

#include <functional>

namespace {

using Hooks = orvex::sdl::MenuHooks;
using Impl = orvex::sdl::GameMenu::Impl;

// One page case: the tab to open, what the game's hooks offer, an optional question to raise, and
// the group 1 button ids expected in order.
struct PageCase {
    const char* name;
    int tab;
    std::function<void(Hooks&)> give;     // what the game gives
    std::function<void(Impl&)> ask;       // a question showing, or nothing
    std::vector<int> want;                // the page's buttons, in order
};

// Prints only the name, which the generator at the end also uses as the test's name.
void PrintTo(const PageCase& c, std::ostream* out)
{
    *out << c.name;
}

class MenuPagesTable : public menutest::MenuTest, public ::testing::WithParamInterface<PageCase> {};

// Linear search returning the first button with the id, or nullptr when the layout has none.
const orvex::sdl::MenuButton* find(const std::vector<orvex::sdl::MenuButton>& buttons, int id)
{
    for (const orvex::sdl::MenuButton& b : buttons) {
        if (b.id == id) {
            return &b;
        }
    }
    return nullptr;
}

TEST_P(MenuPagesTable, OffersTheButtons)
{
    const PageCase& c = GetParam();
    window(1280, 720);
    Hooks made = hooks();
    // The data folder is emptied, so only a case that gives one gets the data folder's buttons.
    made.data_folder.clear();
    c.give(made);
    make_menu(std::move(made));
    // Opens the tab directly; the case may then set a confirm flag before layout, and the
    // question's buttons replace the plain one, e.g. {11, 12} in place of {10}.
    state().open(c.tab);
    if (c.ask) {
        c.ask(state());
    }
    state().lay_out();
    std::vector<orvex::sdl::MenuButton> laid_out = state().buttons;
    std::vector<int> page;
    for (const orvex::sdl::MenuButton& b : laid_out) {
        // Only group 1 counts as the page: each of its buttons must lie between x 438 and 1072,
        // start at y 206 or lower down, and be 48 tall when primary and 44 otherwise.
        if (b.group == 1) {
            page.push_back(b.id);
            EXPECT_GE(b.x, 438);
            EXPECT_LE(b.x + b.w, 1072) << b.id;
            EXPECT_GE(b.y, 206) << b.id;
            EXPECT_EQ(b.h, b.primary ? 48 : 44) << b.id;
        }
    }
    EXPECT_EQ(page, c.want);

    // A primary button and the secondary one to its right share a middle.
    for (const auto& [left, right, gap, lower] :
         std::vector<std::tuple<int, int, float, float>>{{11, 12, 12, 2}, {30, 31, 12, 2}, {56, 57, 12, 2},
                                                         {20, 21, 10, 0}}) {
        // Each tuple is left id, right id, gap and drop. For {11, 12, 12, 2} the right button
        // starts 12 past the left one's right edge and 2 lower, so a 48-tall primary at y and a
        // 44-tall button at y + 2 both centre at y + 24. With a drop of 0 the tops match. Pairs
        // the case does not show are skipped.
        const orvex::sdl::MenuButton* a = find(laid_out, left);
        const orvex::sdl::MenuButton* b = find(laid_out, right);
        if (a != nullptr && b != nullptr) {
            EXPECT_EQ(b->x, a->x + a->w + gap) << left << " " << right;
            EXPECT_EQ(b->y, a->y + lower) << left << " " << right;
        }
    }

    // The drawing pass of a frame adds the very same buttons.
    state().frame();
    // frame() builds the buttons again; id, box and label must match layout's one for one, in the
    // same order.
    ASSERT_EQ(state().buttons.size(), laid_out.size());
    for (std::size_t i = 0; i < laid_out.size(); ++i) {
        const orvex::sdl::MenuButton& a = laid_out[i];
        const orvex::sdl::MenuButton& b = state().buttons[i];
        EXPECT_TRUE(a.id == b.id && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.label == b.label)
            << "button " << i;
    }
}

// Used by cases where the game gives nothing beyond the fixture's hooks.
void nothing(Hooks&) {}

INSTANTIATE_TEST_SUITE_P(
    Pages, MenuPagesTable,
    ::testing::Values(
        PageCase{"GameFilesWithoutChangeHook", 0, [](Hooks& h) { h.no_change_note = "Change them in the launcher."; },
                 {}, {}},
        PageCase{"GameFilesWithChangeHook", 0, [](Hooks& h) { h.change_files_hook = [] {}; }, {}, {10}},
        PageCase{"GameFilesAsking", 0, [](Hooks& h) { h.change_files_hook = [] {}; },
                 [](Impl& s) { s.confirm_change = true; }, {11, 12}},
        PageCase{"ReportWithNothing", 2, nothing, {}, {}},
        PageCase{"ReportWithALog", 2, [](Hooks& h) { h.log_file = "/home/p/.local/share/sample/logs/game.log"; }, {},
                 {20, 21}},
        PageCase{"ReportWithALogAndAnAddress", 2,
                 [](Hooks& h) {
                     h.log_file = "/home/p/.local/share/sample/logs/game.log";
                     // Even a report address too long to fit beside the button leaves 20, 21 and
                     // 22 inside the page bounds checked above.
                     h.game_report_address = "https://example.org/a/very/long/address/for/reports/that/cannot/fit/"
                                             "beside/the/button/at/all";
                 },
                 {}, {20, 21, 22}},
        PageCase{"ResetWithoutHook", 4, [](Hooks& h) { h.settings_entries = {"options.ini"}; }, {}, {}},
        PageCase{"ResetWithHook", 4, [](Hooks& h) { h.reset_hook = [] { return true; }; }, {}, {55}},
        PageCase{"ResetAsking", 4, [](Hooks& h) { h.reset_hook = [] { return true; }; },
                 [](Impl& s) { s.confirm_reset = true; }, {56, 57}},
        PageCase{"DataWithoutAFolder", 5, nothing, {}, {}},
        PageCase{"DataWithAFolder", 5, [](Hooks& h) { h.data_folder = "/home/p/.local/share/Sample Quest"; }, {},
                 {30, 31}}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return info.param.name; });

} // namespace
