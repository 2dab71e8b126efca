/*
 * Tests the work folder that holds a game's original files while they download.
 * original_work_folder names the folder "orvex-original-" plus a key under a base folder. It
 * refuses keys that would lead out of that base, and it takes over an existing path only when that
 * path holds the kit's marker with exactly the expected text. The removal test runs each prepared
 * layout through both remove_original_work_folder and remove_stale_original_folders. It then
 * compares filesystem snapshots, so what must go is gone and nothing reached through a link has
 * changed.
 */
#include "orvex/update/originals/original_work_folder.h"

#include "tests/orvex/update/work_folder_cases.h"
#include "tests/support/file_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

using kv3test::read_file;
using kv3test::write_file;
using work_folder_cases::snapshot;

// The file whose presence, as a regular file with exactly kMarkerText inside, marks a folder as
// the kit's own.
const std::string kMarker = "orvex-original-download.txt";
// The marker's whole content, byte for byte: one line and its line feed.
const std::string kMarkerText = "orvex-setup-kit: a game's original files while they download; removed after.\n";

using OriginalWorkFolder = work_folder_cases::WorkFolderTest;

// Both keys go through the shared case helper, and each expects the folder name to be the prefix
// followed by the key, e.g. "orvex-original-kv1-needs".
TEST_F(OriginalWorkFolder, WhatStandsAtTheNameIsTakenOnlyWhenItIsTheKits)
{
    for (const std::string key : {"kv1", "kv1-needs"}) {
        SCOPED_TRACE(key);
        expect_taken_only_when_kits(
            [&key](const std::string& base, std::string* error) {
                // The lambda binds the current key, so the helper only has to supply the base and
                // the error slot.
                return orvex::sdl::original_work_folder(base, key, error);
            },
            "orvex-original-" + key, kMarker, kMarkerText);
    }
}

TEST_F(OriginalWorkFolder, AKeyThatLeadsOutOfTheBaseMakesNothing)
{
    const fs::path base = tmp() / "base";
    // One key climbs with "..", one holds a path separator and one holds a line feed; all three
    // must be refused the same way.
    for (const std::string key : {"../x", "a/b", "x\ny"}) {
        SCOPED_TRACE(key);
        std::string error;
        // An empty result means failure, and the error names the path the key would have made,
        // joined as text.
        EXPECT_EQ(orvex::sdl::original_work_folder(base.string(), key, &error), "");
        EXPECT_EQ(error, (base / ("orvex-original-" + key)).string() + " could not be made");
    }
    // Refusal comes before anything is created: neither the base folder nor a stray "x" at the
    // temporary root may appear.
    EXPECT_FALSE(fs::exists(base));
    EXPECT_FALSE(fs::exists(tmp() / "x"));
}

// What is in a work folder before it is removed, and what is left after.
struct RemovalCase {
    // It shows in the trace and is also used as a folder name, so each case's tree stays separate.
    const char* name;
    // Builds the folder's contents; the second path lies outside the folder and serves as the
    // target of links.
    std::function<void(const fs::path& folder, const fs::path& elsewhere)> make;
    bool gone_when_done;  // remove_original_work_folder takes the folder away
    bool gone_when_stale; // remove_stale_original_folders does
};

// Each layout is checked under both removals, and the two bools give the expected outcome for
// each.
TEST_F(OriginalWorkFolder, OnlyTheKitsFolderIsRemovedAndADoneOneOnlyWhenEmpty)
{
    const RemovalCase cases[] = {
        {"the marker alone", [](const fs::path& folder, const fs::path&) { write_file(folder / kMarker, kMarkerText); },
         true, true},
        {"a fetched file",
         [](const fs::path& folder, const fs::path&) {
             // With a fetched file beside the marker, the done removal keeps the folder because it
             // is not empty, while the stale removal takes it all.
             write_file(folder / kMarker, kMarkerText);
             write_file(folder / "original.zip", "the player's download");
         },
         false, true},
        {"a foreign folder and a part file",
         [](const fs::path& folder, const fs::path&) {
             write_file(folder / kMarker, kMarkerText);
             // A nested folder the kit did not make must not stop the stale removal.
             write_file(folder / "someone/notes.txt", "mine");
             write_file(folder / "original.zip.part", "half");
         },
         false, true},
        {"a link to a file elsewhere",
         [](const fs::path& folder, const fs::path& elsewhere) {
             write_file(folder / kMarker, kMarkerText);
             write_file(elsewhere / "victim.txt", "kept");
             // The folder holds a link to a file outside it; the stale removal deletes the folder,
             // but the victim file must survive, as the snapshot of the outside tree checks.
             fs::create_symlink(elsewhere / "victim.txt", folder / "original.zip");
         },
         false, true},
        {"files without the marker",
         [](const fs::path& folder, const fs::path&) { write_file(folder / "original.zip", "not the kit's"); },
         false, false},
        {"an empty folder", [](const fs::path& folder, const fs::path&) { fs::create_directories(folder); }, false,
         false},
        {"a marker that is a folder",
         [](const fs::path& folder, const fs::path&) { fs::create_directories(folder / kMarker); }, false, false},
        {"a link to a marked folder",
         [](const fs::path& folder, const fs::path& elsewhere) {
             // Here the marker lives outside, and the folder itself is a directory link to it;
             // neither removal may act through that link.
             write_file(elsewhere / kMarker, kMarkerText);
             // The parent has to exist first, because create_directory_symlink makes no missing
             // parents.
             fs::create_directories(folder.parent_path());
             fs::create_directory_symlink(elsewhere, folder);
         },
         false, false},
        {"nothing", [](const fs::path&, const fs::path&) {}, true, true},
    };
    using Remove = void (*)(const std::string&);
    // Both removals take one path string and give nothing back, so a single loop can drive them.
    const std::pair<const char*, Remove> removals[] = {
        {"done", orvex::sdl::remove_original_work_folder},
        {"stale", orvex::sdl::remove_stale_original_folders},
    };
    for (const auto& [removal, remove] : removals) {
        for (const RemovalCase& c : cases) {
            SCOPED_TRACE(std::string(removal) + ": " + c.name);
            // Each removal and case gets its own tree under tmp(), so one run never sees what an
            // earlier run left.
            const fs::path folder = tmp() / removal / c.name / "orvex-original-kv1";
            const fs::path away = elsewhere() / removal / c.name;
            c.make(folder, away);
            // Snapshots taken before removal; a folder that is kept must match its snapshot
            // exactly, not merely still exist.
            const auto before = snapshot(folder);
            const auto away_before = snapshot(away);

            remove(folder.string());

            // Whatever the case, nothing outside the folder may change, and that includes files
            // reached only through links.
            EXPECT_EQ(snapshot(away), away_before);
            // Picks the expectation column by the removal's name.
            const bool gone = removal == std::string("done") ? c.gone_when_done : c.gone_when_stale;
            if (gone) {
                // symlink_status is used so that a link left at the folder's place still counts as
                // existing instead of being followed.
                EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
            } else {
                EXPECT_EQ(snapshot(folder), before);
            }
        }
        // An empty path must do no harm; the check after the loops confirms that the temporary
        // root still stands.
        remove("");
    }
    EXPECT_TRUE(fs::exists(tmp()));
}

}  // namespace
