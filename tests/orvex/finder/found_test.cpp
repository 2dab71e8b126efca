/*
 * Tests the Found record and Walk::keep_best. Two helpers compare records field by field:
 * full_found builds one with every field away from its start value, and candidate_of builds one
 * with only kind, score, where and game set. The tests check start values, that copies and moves
 * carry every field, and the ranking keep_best applies when a candidate meets the current best.
 */
#include "orvex/finder/found.h"

#include "orvex/finder/private/walk.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Compares the items' kind, name and data_offset in order. A size mismatch returns at the ASSERT,
// so the loop never indexes past the end of b.
void expect_same_items(const std::vector<orvex::FoundItem>& a, const std::vector<orvex::FoundItem>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].kind, b[i].kind) << i;
        EXPECT_EQ(a[i].name, b[i].name) << i;
        EXPECT_EQ(a[i].data_offset, b[i].data_offset) << i;
    }
}

// Goes field by field so that a failure names the field. A field added to Found needs a line here,
// or copies and moves of it go unchecked.
void expect_same(const orvex::Found& a, const orvex::Found& b)
{
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.game, b.game);
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.where, b.where);
    expect_same_items(a.items, b.items);
    EXPECT_EQ(a.inner_folder, b.inner_folder);
    EXPECT_EQ(a.direct, b.direct);
    EXPECT_EQ(a.version, b.version);
    EXPECT_EQ(a.label, b.label);
    EXPECT_EQ(a.audio_files, b.audio_files);
    EXPECT_EQ(a.audio_tracks, b.audio_tracks);
    EXPECT_EQ(a.audio_offsets, b.audio_offsets);
    EXPECT_EQ(a.image_member, b.image_member);
    EXPECT_EQ(a.data_offset, b.data_offset);
    EXPECT_EQ(a.raw, b.raw);
    EXPECT_EQ(a.report, b.report);
    EXPECT_EQ(a.cancelled, b.cancelled);
}

// A disc image inside an archive inside an archive, with three audio
// tracks; every field away from its start value. The texts are longer than
// a short-string buffer, so a copy that shared them would show.
orvex::Found full_found()
{
    orvex::Found found;
    found.kind = 2;
    found.game = "kv1-original-game-key-long-enough";
    found.score = 7;
    found.where = "/home/player/Downloads/originals.zip";
    // FoundItem takes kind, name and data_offset in that order, the order expect_same_items
    // compares them in.
    found.items = {{0, "inner/Disc Images/second archive.7z", 16}, {2, "Disc/GAME.BIN", 24}};
    found.inner_folder = "Game/";
    found.direct = true;
    found.version = "1.0.3-cd";
    found.label = "KORVATH_DISC_ONE";
    found.audio_files = {"Disc/GAME (Track 2).bin", "Disc/GAME (Track 3).bin", "Disc/GAME (Track 4).bin"};
    found.audio_tracks = {2, 3, 4};
    // The last value is the largest 64-bit one, so a copy that narrowed the offsets would show.
    // 352800 is 150 raw sectors of 2352 bytes.
    found.audio_offsets = {0, 352800, 18446744073709551615ULL};
    found.image_member = "Disc/GAME.BIN";
    found.data_offset = 24;
    found.raw = true;
    found.report = "  Disc/readme.txt: not one of the game's files, the report runs long\n";
    found.cancelled = true;
    return found;
}

// A bare candidate: only the four fields keep_best and the tests read are set, and kind 0 gets an
// empty game.
orvex::Found candidate_of(std::uint32_t kind, std::int32_t score, const std::string& where)
{
    orvex::Found found;
    found.kind = kind;
    found.score = score;
    found.where = where;
    found.game = kind == 0 ? "" : "kv3";
    return found;
}

TEST(Found, ANewRecordHoldsItsStartValues)
{
    const orvex::Found found;
    EXPECT_EQ(found.kind, 0u);
    EXPECT_EQ(found.score, 0);
    // Both Found and FoundItem start with a data offset of 16, not 0.
    EXPECT_EQ(found.data_offset, 16);
    EXPECT_FALSE(found.direct);
    EXPECT_FALSE(found.raw);
    EXPECT_FALSE(found.cancelled);
    for (const std::string* text : {&found.game, &found.where, &found.inner_folder, &found.version, &found.label,
                                    &found.image_member, &found.report}) {
        EXPECT_TRUE(text->empty());
    }
    EXPECT_TRUE(found.items.empty());
    EXPECT_TRUE(found.audio_files.empty());
    EXPECT_TRUE(found.audio_tracks.empty());
    EXPECT_TRUE(found.audio_offsets.empty());

    const orvex::FoundItem item;
    EXPECT_EQ(item.kind, 0);
    EXPECT_EQ(item.data_offset, 16);
    const orvex::ProbeVerdict verdict;
    EXPECT_TRUE(verdict.game.empty());
    EXPECT_EQ(verdict.score, 0);
    const orvex::FileProbe probe;
    EXPECT_EQ(probe.where, 0u);
    EXPECT_EQ(probe.largest, 0u);
    EXPECT_FALSE(probe.check);
}

TEST(Found, CopiesAreWholeAndAMovedFromRecordKeepsNoTextsOrLists)
{
    const orvex::Found original = full_found();

    // Copy construction, then copy assignment, each compared with the original field by field.
    orvex::Found copied(original);
    expect_same(copied, original);
    orvex::Found assigned;
    assigned = original;
    expect_same(assigned, original);
    // The copy owns its own: changing it leaves the original alone.
    copied.items[0].name = "other";
    copied.audio_files[2] = "other";
    EXPECT_EQ(original.items[0].name, "inner/Disc Images/second archive.7z");
    EXPECT_EQ(original.audio_files[2], "Disc/GAME (Track 4).bin");

    // A move must carry every field and leave the source's texts and lists empty. The texts are
    // longer than the short-string buffer, so a copy made in place of a move would leave them full
    // and fail here.
    const auto expect_moved = [&original](const orvex::Found& moved, const orvex::Found& source) {
        expect_same(moved, original);
        for (const std::string* text : {&source.game, &source.where, &source.inner_folder, &source.version,
                                        &source.label, &source.image_member, &source.report}) {
            EXPECT_TRUE(text->empty()) << *text;
        }
        EXPECT_TRUE(source.items.empty());
        EXPECT_TRUE(source.audio_files.empty());
        EXPECT_TRUE(source.audio_tracks.empty());
        EXPECT_TRUE(source.audio_offsets.empty());
    };
    orvex::Found constructed_from = full_found();
    const orvex::Found constructed(std::move(constructed_from));
    expect_moved(constructed, constructed_from);
    orvex::Found assigned_from = full_found();
    // Starts as a different record, so the move assignment has to replace fields that are already
    // set, not just fill in defaults.
    orvex::Found move_assigned = candidate_of(1, 3, "replaced");
    move_assigned = std::move(assigned_from);
    expect_moved(move_assigned, assigned_from);
}

// The table's rule is that an installed copy (kind 1) counts one above a disc (kind 2) of the same
// score, and a candidate replaces the best only when it counts strictly higher. A fresh walk's
// best counts as 0, so installed 0 and disc 1 take it while installed -1 and disc 0 do not.
// Installed 4 beats disc 4 and disc 5 beats installed 3, but disc 4 ties installed 3 and the
// earlier one stays. Kind 0 replaces nothing here.
TEST(WalkKeepBest, TheHigherRankIsKeptAndEqualRanksKeepTheEarlier)
{
    struct Case {
        std::string name;
        std::uint32_t best_kind;
        std::int32_t best_score;
        std::uint32_t kind;
        std::int32_t score;
        bool replaced;
    };
    // The INT32_MAX and INT32_MIN rows expect the one-step advantage to hold at the ends of the
    // range: installed INT32_MAX still beats a disc at INT32_MAX, and installed INT32_MIN loses to
    // a fresh walk.
    const std::vector<Case> cases = {
        {"both found nothing", 0, 0, 0, 5, false},
        {"installed -1 against a new best", 0, 0, 1, -1, false},
        {"installed 0 against a new best", 0, 0, 1, 0, true},
        {"disc 0 against a new best", 0, 0, 2, 0, false},
        {"disc 1 against a new best", 0, 0, 2, 1, true},
        {"nothing against installed -1", 1, -1, 0, 0, false},
        {"equal discs", 2, 5, 2, 5, false},
        {"equal installed copies", 1, 5, 1, 5, false},
        {"installed 3 against disc 4", 2, 4, 1, 3, false},
        {"disc 4 against installed 3", 1, 3, 2, 4, false},
        {"disc 5 against installed 3", 1, 3, 2, 5, true},
        {"installed 4 against disc 4", 2, 4, 1, 4, true},
        {"lower score", 1, 9, 1, 8, false},
        {"installed INT32_MAX against disc INT32_MAX", 2, INT32_MAX, 1, INT32_MAX, true},
        {"disc INT32_MAX against installed INT32_MAX", 1, INT32_MAX, 2, INT32_MAX, false},
        {"installed INT32_MAX against installed INT32_MIN", 1, INT32_MIN, 1, INT32_MAX, true},
        {"installed INT32_MIN against a new best", 0, 0, 1, INT32_MIN, false},
    };
    for (const Case& c : cases) {
        orvex::Walk walk;
        // For the 0/0 rows the walk's own default best stands in, so "a new best" means the
        // default Found with kind 0.
        if (c.best_kind != 0 || c.best_score != 0) {
            walk.best = candidate_of(c.best_kind, c.best_score, "best");
        }
        // This is empty for a fresh walk and "best" otherwise. A replacement shows as where
        // becoming "candidate".
        const std::string before = walk.best.where;
        walk.keep_best(candidate_of(c.kind, c.score, "candidate"));
        EXPECT_EQ(walk.best.where, c.replaced ? "candidate" : before) << c.name;
    }
}

// The old best carries items and a report that the candidate does not have. expect_same shows none
// of them survive, so keep_best copies the candidate whole instead of merging it.
TEST(WalkKeepBest, ABetterCandidateIsCopiedWhole)
{
    orvex::Walk walk;
    walk.best = candidate_of(1, 2, "best");
    walk.best.items = {{0, "left over", 16}};
    walk.best.report = "  left over\n";
    const orvex::Found candidate = full_found();
    walk.keep_best(candidate);
    expect_same(walk.best, candidate);
}

TEST(Walk, ANewWalkHoldsItsStartValues)
{
    const orvex::Walk walk;
    EXPECT_EQ(walk.probes, nullptr);
    EXPECT_EQ(walk.best.kind, 0u);
    EXPECT_TRUE(walk.report.empty());
    EXPECT_FALSE(walk.progress);
    EXPECT_EQ(walk.archive, nullptr);
    // total starts at 1, not 0.
    EXPECT_EQ(walk.total, 1u);
    EXPECT_FALSE(walk.cancelled);
}

} // namespace
