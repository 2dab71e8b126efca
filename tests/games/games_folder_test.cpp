#include "games/games_folder.h"

#include "tests/support/env_var.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(DefaultGamesFolder, FromTheVariableElseTheDataHome)
{
    using Value = std::optional<std::string>;
    struct Case {
        Value games_dir;
        Value data_home;
        Value home;
        bool hidden;
        const char* folder;
    };
    const Case cases[] = {
        {"/g", "/d", "/h", false, "/g"},
        {"", "/d", "/h", false, ""},  // set to empty still wins
        {"/g", {}, {}, true, "/g"},
        {{}, "/d", "/h", true, ""},
        {{}, "/d", "/h", false, "/d/Hexfall/games"},
        {{}, "", "/h", false, "/h/.local/share/Hexfall/games"},
        {{}, {}, "/h", false, "/h/.local/share/Hexfall/games"},
        {{}, {}, "", false, ""},
        {{}, {}, {}, false, ""},
    };
    for (const Case& c : cases) {
        kv3test::EnvVar games("KV3_GAMES_DIR", c.games_dir);
        kv3test::EnvVar data("XDG_DATA_HOME", c.data_home);
        kv3test::EnvVar home("HOME", c.home);
        EXPECT_EQ(sdlfe::games::default_games_folder(c.hidden), c.folder)
            << c.games_dir.value_or("(unset)") << " " << c.data_home.value_or("(unset)") << " "
            << c.home.value_or("(unset)") << " hidden " << c.hidden;
    }
}

} // namespace
