// The setup window's sentences about sources, for the sample game with and
// without a disc, with and without a program name, and with each of the
// game's own words in place of the kit's.
#include "orvex/setup/words/source_words.h"

#include "tests/support/kit_sample_game.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace orvex::sdl::detail;

// With disc false the sample's last probe is dropped; the no-disc rows below expect every text to
// lose its disc words then.
orvex::sdl::Game game_of(bool disc, const std::string& program_name)
{
    orvex::sdl::Game game = kv3test::sample_game();
    if (!disc) {
        game.probes.probes.pop_back();
    }
    game.program_name = program_name;
    return game;
}

// A set is taken to read disc images once any probe's first field is 1, wherever it sits: the 1 on
// "c" is followed by a 0 on "d" and the answer stays true, while an empty set is false.
TEST(SourceWords, DiscImagesAreReadWhenAnyProbeLooksInsideOne)
{
    orvex::FileProbes probes;
    EXPECT_FALSE(reads_disc_images(probes));
    probes.probes.push_back({0, "a", 1, {}});
    probes.probes.push_back({0, "b", 1, {}});
    EXPECT_FALSE(reads_disc_images(probes));
    probes.probes.push_back({1, "c", 1, {}});
    probes.probes.push_back({0, "d", 1, {}});
    EXPECT_TRUE(reads_disc_images(probes));
    EXPECT_TRUE(reads_disc_images(kv3test::sample_game().probes));
}

TEST(SourceWords, TheKitsWordsAndTheGamesOwn)
{
    // Only the accepted-sources sentence is wrapped in these two parts; the pick and picker texts
    // stand alone.
    const std::string before = "Sample Quest needs your own copy of the game. Pick ";
    const std::string after = ". What the game needs is copied into your user folder; your own copy is left untouched.";
    struct Row {
        bool disc;
        const char* program_name;
        std::string accepts;
        std::string pick;
        std::string picker;
    };
    // One row for each mix of disc and program name: a program name takes the place of "its
    // program" and "the game's program", and no disc drops the disc and .iso and .cue parts.
    const Row rows[] = {
        {true, "", "your disc, a disc image or download (.iso, .cue, .zip), or the folder where it is installed",
         "a disc image, a download, or its program",
         "A disc image, a download (.zip .iso), or the game's program in an installed copy"},
        {true, "SAMPLE.EXE", "your disc, a disc image or download (.iso, .cue, .zip), or the folder where it is installed",
         "a disc image, a download, or SAMPLE.EXE", "A disc image, a download (.zip .iso), or SAMPLE.EXE in an installed copy"},
        {false, "", "a download (.zip, .7z) or the folder where it is installed", "a download, or its program",
         "A download (.zip), or the game's program in an installed copy"},
        {false, "SAMPLE.EXE", "a download (.zip, .7z) or the folder where it is installed", "a download, or SAMPLE.EXE",
         "A download (.zip), or SAMPLE.EXE in an installed copy"},
    };
    // The game's own words are taken as given: no full stop, no capital.
    // Without any, only the short name is set, which these texts never use.
    const std::string own = "your own words";
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.disc ? "a disc, " : "no disc, ") + "program \"" + row.program_name + "\"");
        // Each pass sets exactly one of the game's word fields: the conditional picks the field
        // itself, and "none" falls through to the short name, so the kit's texts must come out
        // unchanged.
        for (const char* words : {"none", "accepts_words", "pick_words", "picker_words"}) {
            SCOPED_TRACE(words);
            // A fresh game each pass, so the field set in one pass does not carry into the next.
            orvex::sdl::Game game = game_of(row.disc, row.program_name);
            const std::string which = words;
            (which == "accepts_words" ? game.accepts_words
             : which == "pick_words"  ? game.pick_words
             : which == "picker_words" ? game.picker_words
                                       : game.short_name) = own;
            // Own accepts words replace only the middle of the sentence; the kit's opening and
            // closing parts stay around them.
            EXPECT_EQ(accepted_sources_text(game), before + (which == "accepts_words" ? own : row.accepts) + after);
            EXPECT_EQ(pick_text(game), which == "pick_words" ? own : row.pick);
            EXPECT_EQ(picker_text(game), which == "picker_words" ? own : row.picker);
            // Without a disc no text may name one, whichever of the game's words is in place.
            if (!row.disc) {
                for (const std::string& text : {accepted_sources_text(game), pick_text(game), picker_text(game)}) {
                    EXPECT_EQ(text.find("disc"), std::string::npos) << text;
                }
            }
        }
    }
}

TEST(SourceWords, TheFoundPlate)
{
    orvex::sdl::Game game = kv3test::sample_game();
    game.program_name = "SAMPLE.EXE";
    orvex::Found found;
    // Kind 1 is an installed copy, and a version is added after a comma; kind 2 is the disc
    // sentence, which leaves the version out though it is still set.
    found.kind = 1;
    EXPECT_EQ(installed_copy_text(game, found), "An installed copy of Sample Quest.");
    found.version = "1.2";
    EXPECT_EQ(installed_copy_text(game, found), "An installed copy of Sample Quest, version 1.2.");
    found.kind = 2;
    EXPECT_EQ(installed_copy_text(game, found), "The Sample Quest disc.");

    // A describe hook takes over the whole text; even an empty string from it is given back as is
    // rather than falling back to the kit's sentence.
    game.describe_hook = [](const orvex::Found& described) { return "kind " + std::to_string(described.kind); };
    EXPECT_EQ(installed_copy_text(game, found), "kind 2");
    game.describe_hook = [](const orvex::Found&) { return std::string(); };
    EXPECT_EQ(installed_copy_text(game, found), "");
}

} // namespace
