/*
 * Tests catalog_revision, which reads the top-level revision out of a catalog text, and the pair
 * taken_catalog_revision and keep_catalog_revision, which read and raise a revision record named
 * kCatalogRevisionName inside a user folder. The record tests check that the stored value only
 * rises, that the file holds a comment line plus revision=N with no .part file left beside it, and
 * that a record which cannot be read is left in place.
 */
#include "orvex/update/catalog/catalog_revision.h"

#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

struct RevisionCase {
    const char* catalog;
    bool read;
    int revision;
};

// The integer part of a number is taken (7.9 and 7e3 both give 7), too-large values clamp to
// INT_MAX, the first of two revision members wins, and a revision nested inside homes is ignored.
// Text with no readable top revision, even broken or empty text, returns true with 0. Only a
// revision whose value is a string, null or object returns false.
TEST(CatalogRevision, ReadsTheTopRevisionAsTheLauncherDoes)
{
    const RevisionCase cases[] = {
        {R"({"revision":7,"games":[]})", true, 7},
        {R"({"homes":[{"revision":9}],"revision":7.9})", true, 7},
        {R"({"revision":7e3})", true, 7},
        {R"({"revision":-2})", true, -2},
        {R"({"revision":99999999999999999999})", true, INT_MAX},
        {R"({"revision":4,"revision":9})", true, 4},
        {R"( { "games" : [ {} ] , "revision" : 12 } )", true, 12},
        {R"({"games":[]})", true, 0},
        {R"([{"revision":7}])", true, 0},
        {R"({"revision":7} trailing)", true, 0},
        {R"({"revision":7,})", true, 0},
        {"", true, 0},
        {R"({"revision":"7"})", false, 0},
        {R"({"revision":null})", false, 0},
        {R"({"revision":{"n":7}})", false, 0},
    };
    for (const RevisionCase& c : cases) {
        // Set to 55 first, so a false return can be seen to leave the output untouched.
        int revision = 55;
        EXPECT_EQ(orvex::catalog_revision(c.catalog, revision), c.read) << c.catalog;
        EXPECT_EQ(revision, c.read ? c.revision : 55) << c.catalog;
    }
}

TEST(CatalogRevision, TheRecordOnlyRisesAndIsWrittenWhole)
{
    const kv3test::TempFolder temp;
    const fs::path user = temp.path() / "user";
    const fs::path record = user / orvex::kCatalogRevisionName;
    EXPECT_EQ(orvex::taken_catalog_revision(user.string()), 0) << "no folder yet";
    // The calls run in order: 5 is kept even though the folder does not exist yet, then 3 and an
    // equal 5 are both refused. So keep returns true only for a strictly higher revision.
    EXPECT_TRUE(orvex::keep_catalog_revision(user.string(), 5)) << "the folder is made";
    EXPECT_FALSE(orvex::keep_catalog_revision(user.string(), 3));
    EXPECT_FALSE(orvex::keep_catalog_revision(user.string(), 5));
    EXPECT_EQ(orvex::taken_catalog_revision(user.string()), 5);
    EXPECT_TRUE(orvex::keep_catalog_revision(user.string(), 9));
    EXPECT_EQ(orvex::taken_catalog_revision(user.string()), 9);
    EXPECT_EQ(kv3test::read_file(record),
              "# The newest games catalog this folder took (orvex-setup-kit): an older one is refused.\nrevision=9\n");
    EXPECT_FALSE(fs::exists(record.string() + ".part"));

    // Written by hand with CR LF, the last line of the key counting.
    kv3test::write_file(record, "# note\r\nrevision=4\r\nrevision=11\r\nother=99\r\n");
    EXPECT_EQ(orvex::taken_catalog_revision(user.string()), 11);

    // An empty folder path reads as 0 and cannot be written.
    EXPECT_EQ(orvex::taken_catalog_revision(""), 0);
    EXPECT_FALSE(orvex::keep_catalog_revision("", 3));
}

TEST(CatalogRevision, ARecordThatCannotBeReadIsLeftAsItStands)
{
    const kv3test::TempFolder temp;
    const fs::path record = temp.path() / orvex::kCatalogRevisionName;
    // A named pipe sits where the record belongs. Reading must still give 0 and return, keep must
    // refuse to write, and afterwards the pipe must still be a pipe rather than a replaced file.
    ASSERT_EQ(::mkfifo(record.c_str(), 0644), 0);
    EXPECT_EQ(orvex::taken_catalog_revision(temp.path().string()), 0);
    EXPECT_FALSE(orvex::keep_catalog_revision(temp.path().string(), 7));
    EXPECT_TRUE(fs::is_fifo(record));
}

}  // namespace
