// Opening folders and the report page, and copying paths: the addresses the
// menu builds, which report page it opens, and what the status line says
// when the game's hooks fail.
#include "tests/orvex/menu/menu_fixture.h"
#include "orvex/menu/pages/file_address.h"

namespace {

// A path and the file address it must become.
struct AddressCase {
    const char* name;
    std::string path;
    std::string address;
};

void PrintTo(const AddressCase& c, std::ostream* out)
{
    *out << c.name;
}

class FileAddressTable : public ::testing::TestWithParam<AddressCase> {};

TEST_P(FileAddressTable, EscapesAndJoins)
{
    EXPECT_EQ(orvex::sdl::file_address(GetParam().path), GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FileAddressTable,
    ::testing::Values(
        AddressCase{"SpacesAndAccents", "/home/p/My Games/Caf\xC3\xA9", "file:///home/p/My%20Games/Caf%C3%A9"},
        AddressCase{"ColonAndTildeStay", "/data/a:b~c-d_e.f", "file:///data/a:b~c-d_e.f"},
        AddressCase{"DoubledSlashes", "//srv//x///y", "file:///srv/x/y"},
        AddressCase{"Relative", "saves/slot 1", "file:///saves/slot%201"},
        AddressCase{"Empty", "", "file://"},
        AddressCase{"Root", "/", "file:///"},
        AddressCase{"TrailingSlashStays", "/x/y/", "file:///x/y/"},
        AddressCase{"PercentPlusHashAndQuestion", "/a/100%/b+c#d?e", "file:///a/100%25/b%2Bc%23d%3Fe"},
        AddressCase{"ControlBytes", std::string("/a\nb\x7F", 5), "file:///a%0Ab%7F"}),
    [](const ::testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

class MenuPlacesTest : public menutest::MenuTest {
protected:
    // Builds a menu whose open and copy hooks record what they are handed and return the chosen
    // result, opens tab 0 and clears the log, so each test sees only its own lines.
    orvex::sdl::GameMenu::Impl& menu_with(bool open_works, bool copy_works)
    {
        orvex::sdl::MenuHooks made = hooks();
        made.log_file = folder("data/logs/game.log");
        made.game_report_address = "https://example.org/game";
        made.open_hook = [this, open_works](const std::string& address) {
            opened.push_back(address);
            return open_works;
        };
        made.copy_hook = [this, copy_works](const std::string& text) {
            copied.push_back(text);
            return copy_works;
        };
        make_menu(std::move(made));
        state().open(0);
        lines.clear();
        return state();
    }

    std::vector<std::string> opened;
    std::vector<std::string> copied;
};

TEST_F(MenuPlacesTest, OpeningAFolderThatDoesNotOpenQuotesThePathAsGiven)
{
    orvex::sdl::GameMenu::Impl& s = menu_with(false, true);
    s.open_place("/home/p//My Games", "the data folder");
    // The hook gets the escaped address with its slashes collapsed, but the log and the status
    // quote the path as the caller wrote it, doubled slash included.
    EXPECT_EQ(opened, (std::vector<std::string>{"file:///home/p/My%20Games"}));
    EXPECT_EQ(lines, (std::vector<std::string>{"menu: open the data folder: /home/p//My Games"}));
    EXPECT_EQ(s.status, "Could not open /home/p//My Games.");
    EXPECT_TRUE(s.status_is_error);
    EXPECT_TRUE(s.shown);

    // Copying then works: the error goes.
    s.copy_path("/home/p//My Games");
    EXPECT_EQ(copied, (std::vector<std::string>{"/home/p//My Games"}));
    EXPECT_EQ(s.status, "Copied: /home/p//My Games");
    EXPECT_FALSE(s.status_is_error);
}

TEST_F(MenuPlacesTest, CopyingThatFailsSaysSo)
{
    orvex::sdl::GameMenu::Impl& s = menu_with(true, false);
    s.copy_path(folder("data/logs/game.log"));
    EXPECT_EQ(lines, (std::vector<std::string>{"menu: copy: " + folder("data/logs/game.log")}));
    EXPECT_EQ(s.status, "Could not copy the path.");
    EXPECT_TRUE(s.status_is_error);

    // An opened folder empties the status line.
    s.open_place(s.log_folder(), "the log folder");
    EXPECT_EQ(s.status, "");
    EXPECT_FALSE(s.status_is_error);
}

TEST_F(MenuPlacesTest, AReportPageThatDoesNotOpenSaysSo)
{
    orvex::sdl::GameMenu::Impl& s = menu_with(false, true);
    // Pressing 22 hands the report address to open_hook as it is, not turned into a file address.
    s.press(22);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/game"}));
    EXPECT_EQ(lines, (std::vector<std::string>{"menu: open the report page: https://example.org/game"}));
    EXPECT_EQ(s.status, "Could not open https://example.org/game.");
    EXPECT_TRUE(s.status_is_error);
}

// One way of choosing the report address, from three sources, and the address that must win.
struct ReportCase {
    const char* name;
    std::string game_address;  // the game's own
    std::string setting;       // the kit settings' report_url
    std::string handed_in;     // given to accept_report_link
    std::string want;          // "" when there is none: no button
};

void PrintTo(const ReportCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReportAddressTable : public MenuPlacesTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ReportAddressTable, ChoosesTheAddress)
{
    const ReportCase& c = GetParam();
    window(1280, 720);
    orvex::sdl::MenuHooks made = hooks();
    made.game_report_address = c.game_address;
    made.open_hook = [this](const std::string& address) {
        opened.push_back(address);
        return true;
    };
    make_menu(std::move(made));
    orvex::KitSettings settings;
    settings.report_url = c.setting;
    // The kit settings are set after the menu is made, so report_address must read them when it is
    // called.
    orvex::set_kit_settings(settings);
    // An empty handed_in means nothing is handed in.
    if (!c.handed_in.empty()) {
        state().accept_report_link(c.handed_in);
    }
    EXPECT_EQ(state().report_address(), c.want);

    // The page offers the button only for an address.
    state().open(2);
    state().lay_out();
    bool button = false;
    for (const orvex::sdl::MenuButton& b : state().buttons) {
        button = button || b.id == 22;
    }
    // Button 22 is offered exactly when there is an address, and pressing it opens that one
    // address.
    EXPECT_EQ(button, !c.want.empty());
    if (button) {
        state().press(22);
        EXPECT_EQ(opened, (std::vector<std::string>{c.want}));
    }
}

// Precedence: a handed-in https link, then the kit setting, then the game's own; a handed-in http
// link is ignored, and with no source at all the address is empty.
INSTANTIATE_TEST_SUITE_P(
    Sources, ReportAddressTable,
    ::testing::Values(
        ReportCase{"TheGames", "https://example.org/game", "", "", "https://example.org/game"},
        ReportCase{"TheSettingOverTheGames", "https://example.org/game", "https://kit.example/report", "",
                   "https://kit.example/report"},
        ReportCase{"HandedInOverTheSetting", "https://example.org/game", "https://kit.example/report",
                   "https://launcher.example/r", "https://launcher.example/r"},
        ReportCase{"AHandedInNonHttpsIsIgnored", "https://example.org/game", "https://kit.example/report",
                   "http://launcher.example/r", "https://kit.example/report"},
        ReportCase{"TheSettingAlone", "", "https://kit.example/report", "", "https://kit.example/report"},
        ReportCase{"None", "", "", "", ""}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

} // namespace
