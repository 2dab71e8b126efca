// Scripted keys from ORVEX_TEST_KEYS: which entries are kept, when their
// presses are pushed into SDL's queue, and when the variable is ignored.
#include "tests/orvex/menu/menu_fixture.h"

#include <optional>

namespace {

// One key event as read back from SDL's queue. The defaulted == compares all five fields, so a
// push with the wrong scancode or modifier fails a test as surely as the wrong key.
struct Pushed {
    Uint32 type;
    SDL_Keycode key;
    SDL_Scancode scancode;
    Uint16 mod;
    bool down;

    bool operator==(const Pushed&) const = default;
};

// Lets gtest print a Pushed in failure messages. Only the direction, key name and modifier are
// shown; the scancode and down flag are left out.
std::ostream& operator<<(std::ostream& out, const Pushed& p)
{
    return out << (p.type == SDL_EVENT_KEY_DOWN ? "down " : "up ") << SDL_GetKeyName(p.key) << " mod " << p.mod;
}

class MenuTestKeys : public menutest::MenuTest {
protected:
    // A menu over the variables; `now` is its clock.
    void make(const std::string& keys, const std::optional<std::string>& meant,
              const std::optional<std::string>& test_run)
    {
        // The three variables are set before make_menu because the menu reads them while it is
        // built: the log lines checked right after make already reflect them. The optionals keep
        // each variable set until the fixture is destroyed.
        keys_.emplace("ORVEX_TEST_KEYS", keys);
        meant_.emplace("ORVEX_TEST_KEYS_I_MEAN_IT", meant);
        test_run_.emplace("HEXFALL_KIT_TEST", test_run);
        orvex::sdl::MenuHooks made = hooks();
        // The hook captures `this`, so a test moves the menu's time just by assigning `now`
        // between frames.
        made.clock_hook = [this] { return now; };
        game = &make_menu(std::move(made));
        // Empties the queue, so pushed() sees only events that later frames add.
        SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    }

    // The key events waiting in SDL's queue, taken out.
    static std::vector<Pushed> pushed()
    {
        // Pumps first, then takes each key event between SDL_EVENT_KEY_DOWN and SDL_EVENT_KEY_UP
        // out one at a time until none is left. Each call therefore consumes what it returns, and
        // a second call with no frame in between comes back empty.
        SDL_PumpEvents();
        std::vector<Pushed> found;
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_EVENT_KEY_DOWN, SDL_EVENT_KEY_UP) == 1) {
            found.push_back({event.type, event.key.key, event.key.scancode, event.key.mod, event.key.down});
        }
        return found;
    }

    std::vector<std::string> lines_with(const std::string& start) const
    {
        std::vector<std::string> found;
        for (const std::string& line : lines) {
            // rfind with position 0 can match only at the start, so this is a prefix test.
            if (line.rfind(start, 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }

    std::uint64_t now = 0;
    // Points at the menu built by make; it stays null until make runs.
    orvex::sdl::GameMenu* game = nullptr;

private:
    std::optional<kv3test::EnvVar> keys_;
    std::optional<kv3test::EnvVar> meant_;
    std::optional<kv3test::EnvVar> test_run_;
    // Started by the launcher: no live settings refresh from a catalog.
    kv3test::EnvVar launcher_{"HEXFALL_LAUNCHER", std::string("v2.4.1")};
};

Pushed down_of(SDL_Keycode key, Uint16 mod = 0)
{
    // The scancode comes from SDL's own keycode mapping, so the check also requires the menu to
    // push the scancode that matches its key.
    return {SDL_EVENT_KEY_DOWN, key, SDL_GetScancodeFromKey(key, nullptr), mod, true};
}

Pushed up_of(SDL_Keycode key, Uint16 mod = 0)
{
    return {SDL_EVENT_KEY_UP, key, SDL_GetScancodeFromKey(key, nullptr), mod, false};
}

TEST_F(MenuTestKeys, KeepsTheGoodEntriesAndPushesThemOnTime)
{
    // The two empty or malformed entries are each logged and skipped, which leaves 2 keys. The
    // times then count from the first frame: at 10499 the elapsed time is 499 ms, short of 500. At
    // 10516 Down is due and is logged at the real elapsed 516 ms. At 10900 Return is exactly due
    // and is pushed. At 20000 the list is spent.
    make("500:Down,900:Return,,abc", "1", std::nullopt);
    EXPECT_EQ(lines_with("menu: ORVEX_TEST_KEYS"),
              (std::vector<std::string>{"menu: ORVEX_TEST_KEYS: \"\" is not <ms>:<key>, skipped",
                                        "menu: ORVEX_TEST_KEYS: \"abc\" is not <ms>:<key>, skipped"}));
    EXPECT_EQ(lines_with("menu: TEST KEYS ON"),
              (std::vector<std::string>{"menu: TEST KEYS ON: 2 keys from ORVEX_TEST_KEYS (a test run, never a player's)"}));

    orvex::sdl::GameMenu& menu = *game;
    // The first frame starts the clock of the keys.
    now = 10000;
    menu.frame();
    now = 10499;
    menu.frame();
    EXPECT_TRUE(pushed().empty());
    now = 10516;
    menu.frame();
    EXPECT_EQ(pushed(), (std::vector<Pushed>{down_of(SDLK_DOWN), up_of(SDLK_DOWN)}));
    EXPECT_EQ(lines_with("menu: TEST KEY "), (std::vector<std::string>{"menu: TEST KEY Down at 516 ms"}));
    now = 10899;
    menu.frame();
    EXPECT_TRUE(pushed().empty());
    now = 10900;
    menu.frame();
    EXPECT_EQ(pushed(), (std::vector<Pushed>{down_of(SDLK_RETURN), up_of(SDLK_RETURN)}));
    EXPECT_EQ(lines_with("menu: TEST KEY ").back(), "menu: TEST KEY Return at 900 ms");
    now = 20000;
    menu.frame();
    EXPECT_TRUE(pushed().empty());
}

TEST_F(MenuTestKeys, SortsByTimeAndKeepsTheWrittenOrderOfEqualTimes)
{
    // Kept: 100:B, 0:menu, 100:C and 50:A. Skipped: a negative time, a time with trailing letters,
    // an unknown key name, a time too large to read, and an empty key. That makes 5 skip lines and
    // 4 keys.
    make("100:B,0:menu,100:C,50:A,-5:A,5x:A,5:NoSuchKey,99999999999999999999:A,7:", "1", std::nullopt);
    EXPECT_EQ(lines_with("menu: ORVEX_TEST_KEYS").size(), 5u);
    EXPECT_EQ(lines_with("menu: TEST KEYS ON"),
              (std::vector<std::string>{"menu: TEST KEYS ON: 4 keys from ORVEX_TEST_KEYS (a test run, never a player's)"}));
    orvex::sdl::GameMenu& menu = *game;
    now = 0;  // a clock at 0 still starts the keys
    menu.frame();
    const Uint16 hot = SDL_KMOD_LSHIFT | SDL_KMOD_LALT;
    // The name "menu" stands for the hot key, F1 with left Shift and left Alt held.
    EXPECT_EQ(pushed(), (std::vector<Pushed>{down_of(SDLK_F1, hot), up_of(SDLK_F1, hot)}));
    // Keys that fell due together go one a frame, each drawn before the next.
    now = 200;
    // At 200 ms, A (50), B (100) and C (100) are all due. They come out sorted by time, with B
    // before C because B is written first.
    menu.frame();
    EXPECT_EQ(pushed(), (std::vector<Pushed>{down_of(SDLK_A), up_of(SDLK_A)}));
    menu.frame();
    EXPECT_EQ(pushed(), (std::vector<Pushed>{down_of(SDLK_B), up_of(SDLK_B)}));
    menu.frame();
    EXPECT_EQ(pushed(), (std::vector<Pushed>{down_of(SDLK_C), up_of(SDLK_C)}));
    menu.frame();
    EXPECT_TRUE(pushed().empty());
}

struct IgnoredCase {
    const char* name;
    std::optional<std::string> meant;
    std::optional<std::string> test_run;
};

void PrintTo(const IgnoredCase& c, std::ostream* out)
{
    *out << c.name;
}

class MenuTestKeysIgnored : public MenuTestKeys, public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(MenuTestKeysIgnored, PushesNothing)
{
    // Each case breaks a condition for the keys: ORVEX_TEST_KEYS_I_MEAN_IT exactly "1" and
    // HEXFALL_KIT_TEST unset. So "yes", "1 " and a missing value all fail, as does a kit test run.
    make("0:Down,0:menu", GetParam().meant, GetParam().test_run);
    EXPECT_EQ(lines_with("menu: ORVEX_TEST_KEYS"),
              (std::vector<std::string>{"menu: ORVEX_TEST_KEYS ignored (it needs ORVEX_TEST_KEYS_I_MEAN_IT=1 and "
                                        "HEXFALL_KIT_TEST unset)"}));
    EXPECT_TRUE(lines_with("menu: TEST KEYS ON").empty());
    now = 5000;
    // Both frames come long after the 0 ms entries would have been due, so an empty queue means
    // they were dropped rather than early.
    game->frame();
    now = 9000;
    game->frame();
    EXPECT_TRUE(pushed().empty());
}

INSTANTIATE_TEST_SUITE_P(Variables, MenuTestKeysIgnored,
                         ::testing::Values(IgnoredCase{"AKitTestRun", std::string("1"), std::string("1")},
                                           IgnoredCase{"NotMeant", std::nullopt, std::nullopt},
                                           IgnoredCase{"MeantOtherwise", std::string("yes"), std::nullopt},
                                           IgnoredCase{"MeantWithASpace", std::string("1 "), std::string("0")}),
                         [](const ::testing::TestParamInfo<IgnoredCase>& info) { return info.param.name; });

TEST_F(MenuTestKeys, AnEmptyVariableSaysNothing)
{
    make("", "1", std::nullopt);
    EXPECT_TRUE(lines_with("menu: ORVEX_TEST_KEYS").empty());
    EXPECT_TRUE(lines_with("menu: TEST KEYS").empty());
}

} // namespace
