// Every prefix and single-byte change of the Windows scripts' failure notes,
// through the wording and through the note reader. The wording is checked
// against the C library's own reading of "setup %lld %7s", which is exact
// for the short numbers of these samples; in the sanitizer build a read past
// the note shows.
#include "orvex/update/windows/setup_helper_note.h"

#include "tests/support/byte_variants.h"
#include "tests/orvex/update/work_folder_cases.h"
#include "tests/support/file_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using fuzz_test::every_prefix_and_byte;

const std::string kSamples[] = {
    "setup 1223 user\r\n",
    "setup 1 all\r\n",
    "setup\t-5  all \r\n\r\n",
    "setup 2147483647 all\r\n",
    "The update was not put in place: the old copy could not be moved aside or replaced.\r\n",
};

std::string reference_words(const std::string& note)
{
    long long code = 0;
    char word[8] = {};
    if (std::sscanf(note.c_str(), "setup %lld %7s", &code, word) != 2) {
        return "The update did not finish: the old copy could not be replaced.";
    }
    if (code < INT_MIN || code > INT_MAX) {
        return "The update did not finish.";
    }
    if (code == 1223 || (code == 1 && std::string(word) == "all")) {
        return "The update was not allowed to run (the permission prompt was declined, or the Setup could not "
               "start).";
    }
    return code == 2 || code == 5 ? "The update was canceled." : "The update did not finish.";
}

TEST(SetupHelperFuzz, WordsAgreeWithTheCLibrarysReading)
{
    unsigned seed = 20250501u;
    for (const std::string& sample : kSamples) {
        every_prefix_and_byte(sample, seed++, [](const std::string& note) {
            EXPECT_EQ(orvex::sdl::setup_helper_words(note), reference_words(note)) << note;
        });
    }
}

class SetupHelperNoteFuzz : public work_folder_cases::WorkFolderTest {};

TEST_F(SetupHelperNoteFuzz, TheReaderCutsOnlyTheEndAndLeavesTheNote)
{
    orvex::sdl::UpdateSource source;
    source.key = "kv3";
    source.work_base = (tmp() / "base").string();
    const fs::path note = tmp() / "base" / "orvex-update-kv3" / "orvex-update-failed.txt";
    unsigned seed = 20250511u;
    for (const std::string& sample : kSamples) {
        every_prefix_and_byte(sample, seed++, [&](const std::string& text) {
            kv3test::write_file(note, text);
            std::string raw = "stale";
            const std::string words = orvex::sdl::read_setup_helper_result(source, &raw);
            EXPECT_TRUE(text.starts_with(raw)) << text;
            EXPECT_EQ(text.find_first_not_of("\r\n \t", raw.size()), std::string::npos) << text;
            EXPECT_EQ(words, raw.empty() ? "" : orvex::sdl::setup_helper_words(raw)) << text;
            EXPECT_EQ(kv3test::read_file(note), text);
        });
    }
}

} // namespace
