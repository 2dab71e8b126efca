/*
 * Tests how version texts and release tags are read as numbers and compared, which tags count as
 * launcher releases, how a byte count is written in megabytes, and which release notes lie between
 * two versions. Each test runs a table of inputs and expected outputs through one helper.
 */
#include "upgrades/notes/release_notes.h"
#include "upgrades/versions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace upgrades::update;

TEST(Versions, StripV)
{
    // Only a lower-case v followed by a digit is removed.
    const std::pair<const char*, const char*> cases[] = {
        {"v2.4.1", "2.4.1"}, {"version", "version"}, {"v", "v"}, {"", ""}, {"V1.0", "V1.0"}, {"v0", "0"},
    };
    for (const auto& [text, stripped] : cases) {
        EXPECT_EQ(strip_v(text), stripped) << text;
    }
}

TEST(Versions, NumbersOfAVersionText)
{
    using Numbers = std::vector<std::int64_t>;
    // Reading starts at the first digit and stops at an empty part. A dash ends the reading but
    // keeps the numbers so far, while a part run into a letter or '+' is dropped along with the
    // rest.
    const std::pair<const char*, Numbers> cases[] = {
        {"v2.4.1", {2, 4, 1}}, {"1.2.3-beta.4", {1, 2, 3}}, {"x2-1.2", {2}}, {"1..2", {1}}, {"1.2a.3", {1}},
        {"1.2.", {1, 2}},      {"2.4.1+7", {2, 4}},        {"", {}},       {"beta", {}}, {"1.02", {1, 2}},
    };
    for (const auto& [text, numbers] : cases) {
        EXPECT_EQ(version_numbers(text), numbers) << text;
    }
}

TEST(Versions, Compare)
{
    struct Case {
        const char* a;
        const char* b;
        int result;
    };
    // Missing parts count as zero and parts compare as numbers. A text with no numbers ranks below
    // any text with numbers, and values too long for 64 bits compare equal.
    const Case cases[] = {
        {"1.2", "1.2.0", 0},
        {"1.10", "1.9", 1},
        {"01.2", "1.2", 0},
        {"2.0", "2.0.1", -1},
        {"0", "", 1},
        {"", "0", -1},
        {"abc", "", 0},
        {"99999999999999999999", "88888888888888888888", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compare_versions(c.a, c.b), c.result) << c.a << " against " << c.b;
    }
}

TEST(Versions, LauncherTags)
{
    // A launcher tag is v followed by exactly three dot-separated digit runs, with leading zeros
    // allowed and nothing after.
    for (const char* yes : {"v1.2.3", "v01.002.3"}) {
        EXPECT_TRUE(is_launcher_tag(yes)) << yes;
    }
    for (const char* no : {"v1.2", "v1.2.3.4", "v1.2.3-rc1", "1.2.3", "V1.2.3", "v1..2.3", "v.1.2.3", "v1.2.3."}) {
        EXPECT_FALSE(is_launcher_tag(no)) << no;
    }
}

TEST(Versions, VersionOfTagAndNewerTags)
{
    // Everything up to and including '-v' is removed, or else a leading v as strip_v does; xv1 has
    // neither and stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"v1.4.0", "1.4.0"}, {"pack-v1.0.2", "1.0.2"}, {"av1-v2.0.0", "2.0.0"},
        {"1.0.0", "1.0.0"},  {"v", "v"},               {"", ""},
        {"xv1", "xv1"},
    };
    for (const auto& [tag, version] : cases) {
        EXPECT_EQ(version_of_tag(tag), version) << tag;
    }
    // An empty tag on either side gives false. pack-v1.0 reads as 1.0, which equals 1.0.0, so it
    // is not newer.
    EXPECT_FALSE(is_newer_tag("", "v1.0.1"));
    EXPECT_FALSE(is_newer_tag("v1.0.0", ""));
    EXPECT_TRUE(is_newer_tag("v1.0.0", "v1.0.1"));
    EXPECT_FALSE(is_newer_tag("v1.0.0", "pack-v1.0"));
    EXPECT_EQ(compare_tags("kv1-v1.10.0", "v1.9"), 1);
}

TEST(Versions, SizeText)
{
    // Sizes are rounded to the nearest 1048576 bytes, with a half rounding up. 524288 is a half,
    // so 1 MB, and 1572864 is one and a half, so 2 MB. At the top of the range the rounding does
    // not wrap past zero.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "under 1 MB"}, {524287, "under 1 MB"}, {524288, "1 MB"}, {1572863, "1 MB"}, {1572864, "2 MB"},
        // A size from a catalog near the top of the range.
        {UINT64_MAX - 524288, "17592186044415 MB"}, {UINT64_MAX - 524287, "17592186044416 MB"},
        {UINT64_MAX, "17592186044416 MB"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(size_text(bytes), text) << bytes;
    }
}

TEST(ReleaseNotes, NotesBetweenTwoVersions)
{
    const std::vector<Note> notes = {
        {"v1.3.0", "c"}, {"v1.2.0", "b"}, {"v1.1.0", "a"}, {"v1.0.0", "z"},
    };
    struct Case {
        const char* from;
        const char* to;
        std::vector<std::string> tags;
    };
    // With from below to, the notes above from up to and including to are returned, newest first.
    // With one side empty, only the other side's note is returned, or none if it has no note.
    // Reversed or equal versions give from's note.
    const Case cases[] = {
        {"1.0.0", "1.2.0", {"v1.2.0", "v1.1.0"}},
        {"v1.1.0", "v1.3.0", {"v1.3.0", "v1.2.0"}},
        {"", "1.2.0", {"v1.2.0"}},
        {"1.1", "", {"v1.1.0"}},
        {"1.3.0", "1.1.0", {"v1.3.0"}},
        {"1.2.0", "1.2.0", {"v1.2.0"}},
        {"", "", {}},
        {"", "2.0.0", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> tags;
        for (const Note& note : notes_between(notes, c.from, c.to)) {
            tags.push_back(note.tag);
        }
        EXPECT_EQ(tags, c.tags) << c.from << " to " << c.to;
    }
}

} // namespace
