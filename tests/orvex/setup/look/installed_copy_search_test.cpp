// The search for an installed copy of the sample game among the Wine
// prefixes and home places of a home folder and a WINEPREFIX inside the
// test's folder.
#include "orvex/setup/look/installed_copy_search.h"

#include "orvex/originals/installed_copy_places.h"
#include "tests/support/env_var.h"
#include "tests/support/kit_sample_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using orvex::sdl::detail::find_installed_copy;
using Texts = std::vector<std::string>;

class InstalledCopySearch : public test_support::KitSampleTest {
protected:
    void SetUp() override
    {
        KitSampleTest::SetUp();
        home_.emplace("HOME", path("home"));
        wineprefix_.emplace("WINEPREFIX", path("wine"));
        appimage_.emplace("APPIMAGE", std::nullopt);
        std::filesystem::create_directories(path("program"));
        // Every key file's text the probes read, in order.
        for (orvex::FileProbe& probe : game.probes.probes) {
            probe.check = [seen = seen](const std::vector<unsigned char>& bytes) {
                seen->emplace_back(bytes.begin(), bytes.end());
                return kv3test::sample_verdict(bytes);
            };
        }
    }

    void TearDown() override
    {
        appimage_.reset();
        wineprefix_.reset();
        home_.reset();
        KitSampleTest::TearDown();
    }

    // The search's candidates, in order.
    Texts candidates() const
    {
        Texts places;
        orvex::installed_copy_places(places, game.places, path("program"));
        return places;
    }

    orvex::sdl::Game game = kv3test::sample_game();
    std::shared_ptr<Texts> seen = std::make_shared<Texts>();

private:
    std::optional<kv3test::EnvVar> home_;
    std::optional<kv3test::EnvVar> wineprefix_;
    std::optional<kv3test::EnvVar> appimage_;
};

TEST_F(InstalledCopySearch, TheFirstCandidateHoldingThisGameIsTheAnswer)
{
    std::filesystem::create_directories(path("wine/drive_c/Program Files (x86)/Sample Quest"));
    installed_copy("wine/drive_c/Program Files/Sample Quest", "1.0", "other");
    installed_copy("home/.wine/drive_c/Program Files/Sample Quest", "3.0");
    installed_copy("home/sample-quest", "4.0");
    const Texts places = candidates();
    ASSERT_GE(places.size(), 4u);
    ASSERT_EQ(places[2], path("home/.wine/drive_c/Program Files/Sample Quest"));
    ASSERT_EQ(places[3], path("home/sample-quest"));

    EXPECT_EQ(find_installed_copy(game, path("program")), places[2]);
    // The other game's copy was read, the fourth candidate never.
    EXPECT_EQ(*seen, (Texts{"other 1.0\n", "sample 3.0\n"}));
}

TEST_F(InstalledCopySearch, TheCandidateItselfIsTheAnswerNotWhereItsScanLooked)
{
    // A marker where a folder is expected: the scan looks at the folder
    // holding it, the answer stays the candidate.
    game.places.home_places = {"sample-quest/sample.exe"};
    installed_copy("home/sample-quest", "4.0");
    const Texts places = candidates();
    ASSERT_FALSE(places.empty());
    ASSERT_EQ(places[0], path("home/sample-quest/sample.exe"));
    EXPECT_EQ(find_installed_copy(game, path("program")), path("home/sample-quest/sample.exe"));
}

TEST_F(InstalledCopySearch, NoCopyAnywhere)
{
    installed_copy("home/sample-quest", "4.0", "other");
    EXPECT_EQ(find_installed_copy(game, path("program")), "");
    EXPECT_EQ(*seen, Texts{"other 4.0\n"});
}

TEST_F(InstalledCopySearch, TheGamesOwnSearchIsTakenWhateverItAnswers)
{
    installed_copy("home/sample-quest", "4.0");
    for (const std::string answer : {"", "/somewhere/else"}) {
        SCOPED_TRACE(answer);
        std::string asked;
        game.find_installed_hook = [&](const std::string& program_folder) {
            asked = program_folder;
            return answer;
        };
        EXPECT_EQ(find_installed_copy(game, path("program")), answer);
        EXPECT_EQ(asked, path("program"));
        EXPECT_TRUE(seen->empty());
    }
}

} // namespace
