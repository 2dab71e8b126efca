// A game's hook that ends the menu it was called from: the pause hook as the
// menu opens, the resume hook as it closes, CLOSE AND CHANGE's hook, and the
// restart hook after an update. Nothing of the menu is touched after such a
// hook, and what the player asked for (the game's entry, the change of
// files, the restart) still happens.
#include "menu_events.h"
#include "menu_fixture.h"

#include <string>
#include <vector>

namespace {

struct EndCase {
    const char* name;
    const char* ends_in;  // the hook that ends the menu
    const char* act;      // what the player does
    std::vector<std::string> last_lines;
};

void PrintTo(const EndCase& c, std::ostream* out)
{
    *out << c.name;
}

class HookEndsMenuTest : public menutest::MenuTest, public ::testing::WithParamInterface<EndCase> {
protected:
    // Hooks that each log their call, one of them ending the menu.
    orvex::sdl::MenuHooks ending_hooks(const std::string& ends_in)
    {
        orvex::sdl::MenuHooks made = hooks();
        auto hook = [this, ends_in](const std::string& which) {
            return [this, ends_in, which] {
                lines.push_back("hook: " + which);
                if (which == ends_in) {
                    ended = true;
                    drop_menu();
                }
            };
        };
        made.pause_hook = hook("pause");
        made.resume_hook = hook("resume");
        made.change_files_hook = hook("change");
        made.restart_hook = hook("restart");
        made.items.push_back({"Quit to desktop", hook("entry"), {}, {}});
        return made;
    }

    bool ended = false;
};

TEST_P(HookEndsMenuTest, NothingOfTheMenuIsTouchedAfterTheHook)
{
    const EndCase& c = GetParam();
    window(1280, 720);
    orvex::sdl::GameMenu& menu = make_menu(ending_hooks(c.ends_in));
    const std::string act = c.act;
    if (act != "open") {
        menu.open();
    }
    if (act == "open") {
        menu.open();
    } else if (act == "escape") {
        EXPECT_TRUE(menu.handle(menutest::key_down(SDLK_ESCAPE)));
    } else if (act == "entry") {
        state().press(200);
    } else if (act == "change") {
        state().press(10);
        state().press(11);
    } else {
        // An update put in place by the job, as the next frame takes it.
        orvex::sdl::GameMenu::Impl& s = state();
        s.work_kind = orvex::sdl::GameMenu::Impl::Work::update;
        s.work_updated = true;
        s.work_message = "The game closes now and starts again updated.";
        s.work_done.store(true);
        menu.frame();
    }
    ASSERT_TRUE(ended);
    ASSERT_GE(lines.size(), c.last_lines.size());
    const std::vector<std::string> last(lines.end() - static_cast<std::ptrdiff_t>(c.last_lines.size()), lines.end());
    EXPECT_EQ(last, c.last_lines);
}

INSTANTIATE_TEST_SUITE_P(
    Hooks, HookEndsMenuTest,
    ::testing::Values(
        EndCase{"PauseAsTheMenuOpens", "pause", "open", {"hook: pause"}},
        EndCase{"ResumeAsEscapeCloses", "resume", "escape", {"menu: open (GAME FILES)", "hook: resume"}},
        EndCase{"ResumeBeforeTheGamesEntry", "resume", "entry", {"hook: resume", "hook: entry"}},
        EndCase{"CloseAndChange", "change", "change",
                {"menu: CHANGE: the game closes for its setup", "hook: resume", "menu: closed", "hook: change"}},
        EndCase{"ResumeBeforeTheChange", "resume", "change",
                {"menu: CHANGE: the game closes for its setup", "hook: resume", "hook: change"}},
        EndCase{"RestartAfterAnUpdate", "restart", "update", {"hook: resume", "menu: closed", "hook: restart"}},
        EndCase{"ResumeBeforeTheRestart", "resume", "update", {"hook: resume", "hook: restart"}}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

} // namespace
