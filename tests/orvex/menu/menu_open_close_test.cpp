// Opening and closing the menu: the game's hooks, the log, the mouse, keys
// the game held, a running check, an update download, and a game entry run
// once the menu has closed.
#include "menu_fixture.h"

#include <chrono>
#include <thread>

namespace {

using MenuOpenCloseTest = menutest::MenuTest;

// One run of the mouse test: the relative mode and cursor state the game had before the menu
// opened, and the log line open is expected to write for them.
struct MouseCase {
    bool relative;
    bool hidden;
    std::string line;  // the open's line about the mouse, "" for none
};

// Lets gtest name each case by its mode in failure output; the expected line is left out of the
// name.
void PrintTo(const MouseCase& c, std::ostream* out)
{
    *out << (c.relative ? "relative" : "absolute") << (c.hidden ? ", hidden" : ", shown");
}

class MenuMouseTest : public menutest::MenuTest, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(MenuMouseTest, OpenLetsTheMouseGoAndCloseGivesItBack)
{
    const MouseCase c = GetParam();
    SDL_Window* game_window = window(1280, 720);
    std::vector<std::string> calls;
    orvex::sdl::MenuHooks made = hooks();
    made.pause_hook = [&] { calls.push_back("pause"); };
    made.resume_hook = [&] { calls.push_back("resume"); };
    orvex::sdl::GameMenu& menu = make_menu(std::move(made));
    // The game's mouse state is set through SDL only after the menu is made, so open must read it
    // when it runs and not when the menu is built.
    ASSERT_TRUE(SDL_SetWindowRelativeMouseMode(game_window, c.relative));
    ASSERT_TRUE(c.hidden ? SDL_HideCursor() : SDL_ShowCursor());
    // Drops what making the menu logged, so lines holds only what open writes.
    lines.clear();

    menu.open();
    EXPECT_TRUE(menu.is_open());
    EXPECT_FALSE(SDL_GetWindowRelativeMouseMode(game_window));
    EXPECT_TRUE(SDL_CursorVisible());
    std::vector<std::string> opened;
    // Only a relative or hidden mouse is logged: in the absolute, shown case the open line is the
    // only one.
    if (!c.line.empty()) {
        opened.push_back(c.line);
    }
    opened.push_back("menu: open (GAME FILES)");
    EXPECT_EQ(lines, opened);
    EXPECT_EQ(calls, (std::vector<std::string>{"pause"}));
    EXPECT_EQ(state().focus, 100);

    // Opening again changes nothing.
    menu.open();
    EXPECT_EQ(lines, opened);
    EXPECT_EQ(calls, (std::vector<std::string>{"pause"}));

    menu.close();
    EXPECT_FALSE(menu.is_open());
    // Close gives back exactly the relative mode and cursor visibility open found, so each of the
    // four cases ends as it began.
    EXPECT_EQ(SDL_GetWindowRelativeMouseMode(game_window), c.relative);
    EXPECT_EQ(SDL_CursorVisible(), !c.hidden);
    EXPECT_EQ(calls, (std::vector<std::string>{"pause", "resume"}));
    EXPECT_EQ(lines.back(), "menu: closed");

    // Closing again changes nothing.
    const std::size_t logged = lines.size();
    menu.close();
    EXPECT_EQ(lines.size(), logged);
    // The pause and resume hooks ran once each: a second close neither resumes nor logs.
    EXPECT_EQ(calls.size(), 2u);
    // SDL's cursor and relative mode outlive the menu, so they are set back to shown and absolute
    // for the tests that follow.
    SDL_ShowCursor();
    SDL_SetWindowRelativeMouseMode(game_window, false);
}

// The four cases cover every pairing of relative and hidden; the log line names the mode first and
// the cursor state second.
INSTANTIATE_TEST_SUITE_P(
    Modes, MenuMouseTest,
    ::testing::Values(MouseCase{false, false, ""},
                      MouseCase{true, false, "menu: the mouse let go (relative, cursor shown before)"},
                      MouseCase{false, true, "menu: the mouse let go (absolute, cursor hidden before)"},
                      MouseCase{true, true, "menu: the mouse let go (relative, cursor hidden before)"}));

TEST_F(MenuOpenCloseTest, AKeyTheGameHeldIsReleasedToItWhenTheMenuOpens)
{
    window(1280, 720);
    std::vector<SDL_Event> seen;
    orvex::sdl::MenuHooks made = hooks();
    // Every event the menu hands the game is kept, so the releases it makes up can be checked.
    made.event_hook = [&seen](const SDL_Event& event) { seen.push_back(event); };
    orvex::sdl::GameMenu& menu = make_menu(std::move(made));
    SDL_Event down{};
    down.type = SDL_EVENT_KEY_DOWN;
    down.key.scancode = SDL_SCANCODE_W;
    down.key.key = SDLK_W;
    down.key.down = true;
    // The game holds W and the left button: the held maps store each down event under its scancode
    // or button number.
    state().held_keys[SDL_SCANCODE_W] = down;
    SDL_Event click{};
    click.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.down = true;
    state().held_buttons[SDL_BUTTON_LEFT] = click;

    menu.open();
    // Open sends one release per held input, the key before the button here, each with down false,
    // then empties both maps and notes the scancode and the button in the swallow sets.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].type, SDL_EVENT_KEY_UP);
    EXPECT_EQ(seen[0].key.scancode, SDL_SCANCODE_W);
    EXPECT_FALSE(seen[0].key.down);
    EXPECT_EQ(seen[1].type, SDL_EVENT_MOUSE_BUTTON_UP);
    EXPECT_FALSE(seen[1].button.down);
    EXPECT_TRUE(state().held_keys.empty());
    EXPECT_TRUE(state().held_buttons.empty());
    EXPECT_EQ(state().swallow_keys.count(SDL_SCANCODE_W), 1u);
    EXPECT_EQ(state().swallow_buttons.count(SDL_BUTTON_LEFT), 1u);

    // A key pressed inside the menu is still down when it closes: its
    // release will be the menu's.
    state().menu_keys.insert(SDL_SCANCODE_E);
    // Close moves the keys pressed inside the menu into swallow_keys and leaves menu_keys empty.
    menu.close();
    EXPECT_TRUE(state().menu_keys.empty());
    EXPECT_EQ(state().swallow_keys.count(SDL_SCANCODE_E), 1u);
}

TEST_F(MenuOpenCloseTest, AnEntryRunsAfterTheMenuHasClosed)
{
    window(1280, 720);
    std::vector<std::string> order;
    orvex::sdl::MenuHooks made = hooks();
    // The log and resume hooks write into one list, so their order relative to the entry shows.
    made.log_hook = [&order](const std::string& line) { order.push_back(line); };
    made.resume_hook = [&order] { order.push_back("resume"); };
    made.items.push_back({"Sound test", [&order] { order.push_back("sound test runs"); }, {}, {}});
    orvex::sdl::GameMenu& menu = make_menu(std::move(made));
    menu.open();
    // Forgets what open logged and called.
    order.clear();
    // Index 0 is the only item, the sound test.
    state().pending_item = 0;
    menu.close();
    // Close first resumes the game and logs the close, then logs the entry's label in capitals and
    // only then runs it; pending_item goes back to -1 afterwards.
    EXPECT_EQ(order, (std::vector<std::string>{"resume", "menu: closed", "menu: the game's SOUND TEST",
                                               "sound test runs"}));
    EXPECT_EQ(state().pending_item, -1);

    // An entry that is not there runs nothing and stays as it was.
    menu.open();
    order.clear();
    // With one item, index 4 is out of range: close logs and runs no entry and leaves the index as
    // it was.
    state().pending_item = 4;
    menu.close();
    EXPECT_EQ(order, (std::vector<std::string>{"resume", "menu: closed"}));
    EXPECT_EQ(state().pending_item, 4);

    // Opening forgets an entry still waiting.
    menu.open();
    EXPECT_EQ(state().pending_item, -1);
}

TEST_F(MenuOpenCloseTest, ClosingStopsARunningCheckAndAnUpdateDownload)
{
    window(1280, 720);
    orvex::sdl::GameMenu& menu = make_menu(hooks());
    // The same menu is opened and closed twice, once with a check still working and once with a
    // check already done.
    for (const bool finished : {false, true}) {
        SCOPED_TRACE(finished ? "a finished check" : "a running check");
        menu.open();
        auto check = std::make_unique<orvex::sdl::CheckState>();
        orvex::sdl::CheckState* running = check.get();
        running->done.store(finished);
        if (!finished) {
            // The thread stops only once cancel is set, and then marks the check done.
            running->thread = std::thread([running] {
                while (!running->cancel.load()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                running->done.store(true);
            });
        }
        state().files_check = std::move(check);
        state().work_kind = orvex::sdl::GameMenu::Impl::Work::update;
        state().work_cancel.store(false);
        menu.close();
        // Close drops a running check and keeps a finished one; in both passes it sets the cancel
        // flag of the update work.
        EXPECT_EQ(state().files_check != nullptr, finished);
        EXPECT_TRUE(state().work_cancel.load());
        // Sets the kind back so the next pass and the teardown see no work.
        state().work_kind = orvex::sdl::GameMenu::Impl::Work::none;
    }
}

TEST_F(MenuOpenCloseTest, OpeningEndsTheCornerNotesAndTheQuestions)
{
    window(1280, 720);
    orvex::sdl::GameMenu& menu = make_menu(hooks());
    auto& s = state();
    // Every note and question flag is set, along with an error status, before open.
    s.corner_shown = true;
    s.start_note_shown = true;
    s.setup_hint_waiting = true;
    s.notice_shown = true;
    s.confirm_change = true;
    s.confirm_reset = true;
    s.status = "Copied: /home";
    s.status_is_error = true;
    menu.open();
    EXPECT_FALSE(s.corner_shown || s.start_note_shown || s.setup_hint_waiting || s.notice_shown);
    EXPECT_FALSE(s.confirm_change || s.confirm_reset);
    EXPECT_TRUE(s.status.empty());
    // The error flag stays for the next status.
    EXPECT_TRUE(s.status_is_error);
    // With the update prompt up and a version remembered, close logs the prompt's answer as NOT
    // NOW before the closed line, then clears both.
    s.prompt_open = true;
    s.unfinished_version = "1.3.0";
    lines.clear();
    menu.close();
    EXPECT_EQ(lines, (std::vector<std::string>{"menu: the update prompt: NOT NOW", "menu: closed"}));
    EXPECT_FALSE(s.prompt_open);
    EXPECT_TRUE(s.unfinished_version.empty());
}

} // namespace
