/*
 * Checks release notes from collection to stored text. notes_from_releases keeps one Note per tag
 * among the releases the filter accepts and orders them newest version first; notes_json writes
 * notes as a JSON array, one object per line, with json_quote escaping strings; notes_from_text
 * reads that text back and changes the caller's vector only when the whole text reads.
 */
#include "upgrades/notes/release_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace upgrades::update;

std::vector<std::string> tags_of(const std::vector<Note>& notes)
{
    std::vector<std::string> tags;
    for (const Note& note : notes) {
        tags.push_back(note.tag);
    }
    return tags;
}

Release release(const char* tag, const char* body, bool draft = false, bool prerelease = false)
{
    Release r;
    r.tag = tag;
    r.body = body;
    // The flags are stored as 0 or 1 bytes.
    r.draft = draft ? 1 : 0;
    r.prerelease = prerelease ? 1 : 0;
    return r;
}

TEST(ReleaseNotes, OneNotePerTagNewestFirst)
{
    Releases all;
    all.releases = {
        release("v1.2.0", ""),
        release("v1.9.0", "nine"),
        release("v1.10.0", "ten"),
        release("v1.2.0", "twelve"),
        release("v1.2.0", "later copy"),
        release("v1.11.0", "draft", true),
        release("v1.12.0", "pre", false, true),
        release("pack-v1.9.0", "a pack"),
        release("v9.0.0", "refused"),
    };
    all.first_home.assign(all.releases.size(), false);
    // v9.0.0 is refused by the filter; the draft and the pre-release are missing too, though the
    // filter takes them. v1.10.0 sorts above v1.9.0, so versions compare by number, not as text.
    const std::vector<Note> notes =
        notes_from_releases(all, [](const Release& r) { return r.tag != "v9.0.0"; });
    // Equal versions keep the order they were collected in.
    EXPECT_EQ(tags_of(notes), (std::vector<std::string>{"v1.10.0", "v1.9.0", "pack-v1.9.0", "v1.2.0"}));
    // The first v1.2.0 copy has an empty body, so the second copy's is used and the third's is
    // ignored.
    EXPECT_EQ(notes[3].body, "twelve") << "the first non-empty body of the tag's copies";
    EXPECT_EQ(notes[0].body, "ten");
}

TEST(ReleaseNotes, JsonTextIsExactAndReadsBack)
{
    EXPECT_EQ(notes_json({}), "[\n]\n");
    EXPECT_EQ(notes_json({{"v1.0.0", "a"}, {"v0.9.0", ""}}),
              "[\n{\"tag_name\": \"v1.0.0\", \"body\": \"a\"},\n{\"tag_name\": \"v0.9.0\", \"body\": \"\"}\n]\n");

    const std::pair<std::string, std::string> quotes[] = {
        {std::string("a\x01" "b", 3), "\"a\\u0001b\""},
        {"\t\n\r", "\"\\t\\n\\r\""},
        {"\b\f", "\"\\u0008\\u000c\""},
        {"say \"hi\" C:\\x", "\"say \\\"hi\\\" C:\\\\x\""},
        {"\xE2\x80\xA2 \x7F", "\"\xE2\x80\xA2 \x7F\""},
        {"", "\"\""},
    };
    for (const auto& [text, quoted] : quotes) {
        EXPECT_EQ(json_quote(text), quoted);
    }

    // Bytes 1 to 31; the NUL is appended separately below.
    std::string every_low_byte;
    for (int c = 1; c < 0x20; ++c) {
        every_low_byte += static_cast<char>(c);
    }
    const std::vector<Note> notes = {
        {"v2.0.0", "## New\n- \"quoted\" and C:\\Games\\KV3\r\n- \xE2\x80\xA2 bullet"},
        {"pack-v1.0.0", every_low_byte + std::string(1, '\0') + "end"},
        {"v1.0.0", ""},
    };
    // The stale entry shows that the reader replaces the vector rather than appending to it.
    std::vector<Note> back = {{"stale", "x"}};
    ASSERT_TRUE(notes_from_text(notes_json(notes), &back));
    ASSERT_EQ(back.size(), notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(back[i].tag, notes[i].tag);
        EXPECT_EQ(back[i].body, notes[i].body) << i;
    }
}

TEST(ReleaseNotes, TextsReadAsTheyStandAndBadTextsKeepTheOldNotes)
{
    std::vector<Note> notes = {{"v1.0.0", "kept"}};
    // An empty text, an object, text after the list and an unfinished list each fail and leave the
    // old note in place.
    for (const char* bad : {"", "{}", "[] []", "[{\"tag_name\": \"v2\""}) {
        EXPECT_FALSE(notes_from_text(bad, &notes)) << bad;
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].body, "kept");
    }
    // No sorting, merging or filtering; a release without a tag is dropped.
    ASSERT_TRUE(notes_from_text(R"([{"tag_name": "v1.0.0", "draft": true}, {"body": "no tag"},
                                     {"tag_name": "v2.0.0", "body": "b"}, {"tag_name": "v1.0.0"}])",
                                &notes));
    EXPECT_EQ(tags_of(notes), (std::vector<std::string>{"v1.0.0", "v2.0.0", "v1.0.0"}));
    ASSERT_TRUE(notes_from_text("[]", &notes));
    EXPECT_TRUE(notes.empty());
}

} // namespace
