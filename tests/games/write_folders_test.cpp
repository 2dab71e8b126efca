/*
 * Checks that the expansion's usual folder is derived from KV3_USUAL_FOLDER as a sibling of the
 * given main-games folder, and that it is empty when the variable is empty.
 */
#include "games/write_folders.h"

#include "tests/support/env_var.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(ExpansionUsualFolder, SitsBesideTheMainGamesWhenThatIsGiven)
{
    {
        kv3test::EnvVar usual{"KV3_USUAL_FOLDER", std::string("/data/Hexfall/Korvath 3")};
        EXPECT_EQ(sdlfe::expansion_usual_folder(), "/data/Hexfall/Quillmoor");
    }
    {
        kv3test::EnvVar usual{"KV3_USUAL_FOLDER", std::string("")};
        EXPECT_EQ(sdlfe::expansion_usual_folder(), "");
    }
}

} // namespace
