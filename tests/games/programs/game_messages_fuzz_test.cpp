// The three message readers on mutated answers: no crash, no undefined
// behaviour (this runs under ASan and UBSan in the sanitizer build), and
// whatever reads as a message writes back to a text that reads the same.
#include "games/programs/game_messages.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Starting texts: a full status, setup lines of the progress, copy and done kinds, update lines of
// the progress and done kinds, and a general text with nesting and escapes.
const std::vector<std::string> seeds = {
    R"({"kit": 1, "game": "g", "version": "v", "files": {"state": "incomplete", "where": "w", "lacks": ["music"]}, "first_run": {"pending": ["movies"]}, "needs": [], "setup": 1, "notes": ["a", "b"], "notes_once": 2})",
    R"({"done": false, "at": 250000, "stage": "s", "message": "m"})",
    R"({"done": false, "copy": "c", "in_use": true, "missing": []})",
    R"({"done": true, "ok": true, "in_place": true, "path": "p", "summary": "s"})",
    R"({"done": false, "step": "s", "fraction": 0.250000, "got": 1048576, "words": "w"})",
    R"({"done": true, "ok": false, "why": "y"})",
    R"({"a": {"b": "x", "c": [1, "y", {"d": true}, ["z"]]}, "e": "\ud83d\ude00\u00e9\n"})",
};

// Bytes that steer a JSON reader somewhere new.
const std::string tokens = "{}[]\",:\\u0123456789abcdefABCDEF.-+eE \t\n\r\x01\xff";

// Applies one to eight random edits. An edit may overwrite a byte with a token, insert a token,
// erase up to 7 bytes, copy up to 23 bytes from elsewhere in the text, cut the text at a point, or
// insert up to 39 '[' or '{' to build deep nesting.
std::string mutate(std::string text, std::mt19937& random)
{
    const int steps = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < steps; ++i) {
        const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        switch (random() % 6) {
        case 0:
            // A position at the very end has no byte to overwrite, so this edit then does nothing.
            if (at < text.size()) {
                text[at] = tokens[random() % tokens.size()];
            }
            break;
        case 1:
            text.insert(at, 1, tokens[random() % tokens.size()]);
            break;
        case 2:
            text.erase(at, random() % 8);
            break;
        case 3: {
            // from stays below the size, so substr never starts past the end, and substr clips a
            // length that runs over.
            const std::size_t from = text.empty() ? 0 : random() % text.size();
            text.insert(at, text.substr(from, random() % 24));
            break;
        }
        case 4:
            text.resize(at);
            break;
        default:
            text.insert(at, std::string(random() % 40, "[{"[random() % 2]));
            break;
        }
    }
    return text;
}

TEST(MessageReadersFuzzed, NoCrashAndStableRoundTrips)
{
    // A fixed seed, so a failing round repeats exactly.
    std::mt19937 random(20240611);
    int statuses = 0;
    int setups = 0;
    int updates = 0;
    for (int round = 0; round < 40000; ++round) {
        const std::string text = mutate(seeds[random() % seeds.size()], random);

        orvex::GameStatus status;
        std::string reason;
        // An accepted text must write out as a text that reads again and writes out byte for byte
        // the same. A refused text must come with a reason.
        if (orvex::read_status(text, status, &reason)) {
            ++statuses;
            const std::string written = orvex::write_status(status);
            orvex::GameStatus again;
            ASSERT_TRUE(orvex::read_status(written, again, &reason)) << text << "\n" << reason;
            ASSERT_EQ(orvex::write_status(again), written) << text;
        } else {
            ASSERT_FALSE(reason.empty()) << text;
        }

        orvex::SetupMessage setup;
        // The setup and update readers give no reason, so only their accepted texts are checked.
        if (orvex::read_setup_message(text, setup)) {
            ++setups;
            const std::string written = orvex::write_setup_message(setup);
            orvex::SetupMessage again;
            ASSERT_TRUE(orvex::read_setup_message(written, again)) << text;
            ASSERT_EQ(orvex::write_setup_message(again), written) << text;
        }

        orvex::UpdateMessage update;
        if (orvex::read_update_message(text, update)) {
            ++updates;
            const std::string written = orvex::write_update_message(update);
            orvex::UpdateMessage again;
            ASSERT_TRUE(orvex::read_update_message(written, again)) << text;
            ASSERT_EQ(orvex::write_update_message(again), written) << text;
        }
    }
    // The mutations must leave enough readable texts for the round trips
    // to mean something.
    EXPECT_GT(statuses, 200);
    EXPECT_GT(setups, 1000);
    EXPECT_GT(updates, 1000);
}

} // namespace
