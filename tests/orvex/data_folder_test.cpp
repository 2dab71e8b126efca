/*
 * Checks locate_data_folder, which reads the first line of data-folder.txt in the usual folder to
 * find the data folder, falling back to the usual folder when that line is blank. It also checks
 * verify_data_folder, which reports a missing data folder, and the marker text data_marker_text
 * gives. The fixture makes a temporary root with an empty "usual" folder and a DataGame named
 * "Korvath 3".
 */
#include "orvex/data_folder.h"

#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class DataFolder : public ::testing::Test {
protected:
    kv3test::TempFolder temp;
    fs::path root;
    orvex::DataGame game;

    void SetUp() override
    {
        // An empty path means no temporary folder could be made, so nothing below could run.
        ASSERT_FALSE(temp.path().empty());
        root = temp.path();
        game.name = "Korvath 3";
        fs::create_directories(root / "usual");
    }

    static void write(const fs::path& path, const std::string& text) { kv3test::write_file(path, text); }
};

TEST_F(DataFolder, PointerFirstLineNamesTheFolder)
{
    const std::string data = (root / "data").string();
    fs::create_directories(data);
    // The marker makes "data" pass as present, so each pointed row has no problem.
    write(fs::path(data) / "kv3-data-folder.txt", "");
    struct Case {
        std::string pointer;
        std::string folder;
        bool pointed;
    };
    // Trailing blanks and the CR are cut and only the first line counts, so "data  \r\n\r\nsecond
    // line\n" still names data. A first line that is empty or all blanks is no pointer at all, and
    // the usual folder is used.
    const Case cases[] = {
        {data + "\r\n", data, true},
        {data + "  \r\n\r\nsecond line\n", data, true},
        {data, data, true},
        {"\r\n", (root / "usual").string(), false},
        {"   ", (root / "usual").string(), false},
        {"", (root / "usual").string(), false},
    };
    for (const Case& each : cases) {
        write(root / "usual" / "data-folder.txt", each.pointer);
        const orvex::DataFolderLocation where = orvex::locate_data_folder((root / "usual").string(), game);
        EXPECT_EQ(where.folder, each.folder) << each.pointer;
        EXPECT_EQ(where.pointed, each.pointed) << each.pointer;
        EXPECT_EQ(where.problem, "") << each.pointer;
    }
}

TEST_F(DataFolder, LeadingBlanksStayAndTheNormaliserIsUsed)
{
    write(root / "usual" / "data-folder.txt", "  /x/k \nsecond\n");
    // The normaliser sees the line with trailing blanks cut but leading ones kept: "  /x/k \n"
    // reaches it as "  /x/k" and gives "[  /x/k]".
    game.normalise = [](const std::string& text) { return "[" + text + "]"; };
    const orvex::DataFolderLocation where = orvex::locate_data_folder((root / "usual").string(), game);
    EXPECT_EQ(where.folder, "[  /x/k]");
    EXPECT_TRUE(where.pointed);
    // The problem speaks of the folder as it was read.
    EXPECT_EQ(where.problem,
              "Your Korvath 3 data folder is not there:   /x/k\n\nIf it is on another drive, connect that drive.");
}

TEST_F(DataFolder, NoPointerMeansTheUsualFolderUnchecked)
{
    // Without a pointer, the usual folder is returned as given even though it does not exist.
    const orvex::DataFolderLocation where = orvex::locate_data_folder((root / "missing").string(), game);
    EXPECT_EQ(where.folder, (root / "missing").string());
    EXPECT_FALSE(where.pointed);
    EXPECT_EQ(where.problem, "");
}

TEST_F(DataFolder, VerifyLeavesNoProbeBehind)
{
    const fs::path data = root / "data";
    fs::create_directories(data);
    write(data / "kv3-data-folder.txt", orvex::data_marker_text(game));
    EXPECT_EQ(orvex::verify_data_folder(data.string(), game), "");
    // The write probe is removed after the check.
    EXPECT_FALSE(fs::exists(data / ".write-test"));
    EXPECT_EQ(orvex::data_marker_text(game), "The Korvath 3 data folder. Leave this file here.\n");
    // A regular file in place of the folder.
    write(root / "plain", "x");
    EXPECT_EQ(orvex::verify_data_folder((root / "plain").string(), game),
              "Your Korvath 3 data folder is not there: " + (root / "plain").string() +
                  "\n\nIf it is on another drive, connect that drive.");
}

} // namespace
