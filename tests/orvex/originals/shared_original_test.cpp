/*
 * Tests the parsing and record helpers behind shared copies. read_source_files turns list text
 * into SourceFiles, and is_sha256_text checks hash text. write_source_record and
 * source_record_sha256 write and read the rewrought-source.txt record, and read_file_text reads
 * small plain files. Table-driven cases pair input with the expected list, error or hash, while
 * the fixture builds records, links, FIFOs and locked files on disk. Failure cases also check that
 * outputs and files stay as they were.
 */
#include "orvex/originals/shared_original.h"

#include "tests/support/folder_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Sixty-four repeated characters: valid lower-case hashes whose first character alone tells them
// apart in shown().
const std::string a(64, 'a');
const std::string b(64, 'b');
const std::string c(64, 'c');

// A list as text: each file as "path:size".
std::string shown(const std::vector<orvex::SourceFiles>& sources)
{
    std::string text;
    for (const orvex::SourceFiles& source : sources) {
        // Only each hash's first character is printed, which is enough since a, b and c differ
        // there.
        text += "[" + source.sha256.substr(0, 1) + " '" + source.name + "'";
        for (const orvex::SourceFile& file : source.files) {
            text += " " + file.sha256.substr(0, 1) + ":" + std::to_string(file.size) + ":'" + file.path + "'";
        }
        text += "]";
    }
    return text;
}

TEST(SourceFiles, ListsAreReadOrRefusedWithTheFirstFaultsLine)
{
    struct Case {
        std::string text;
        std::string list;   // when read
        std::string error;  // when refused
    };
    // Names and paths keep inner and trailing spaces. A final CR LF or LF is dropped, but a lone
    // CR inside a name is kept. Sizes may have leading zeros and up to 15 digits. Line numbers
    // count comment and blank lines. When both hash and size are bad, the hash is reported.
    const Case cases[] = {
        {"source " + a + " Disc one\n" + b + " 12 data/one.pak\n" + c + " 3 two\n", "[a 'Disc one' b:12:'data/one.pak' c:3:'two']", ""},
        {"source " + a + "\n" + b + " 1 x\nsource " + c + "  two  spaces \n" + b + " 000 my file \n",
         "[a '' b:1:'x'][c ' two  spaces ' b:0:'my file ']", ""},
        {"source " + a + " CR LF\r\n" + b + " 999999999999999 x\r\n", "[a 'CR LF' b:999999999999999:'x']", ""},
        {"source " + a + " n\ra\n" + b + " 1 x", "[a 'n\ra' b:1:'x']", ""},
        {"source " + a + " last line ends without a line feed\n" + b + " 1 x", "[a 'last line ends without a line feed' b:1:'x']", ""},
        {"", "", "no source"},
        {"# only\n\n#comments\n", "", "no source"},
        {"source " + a + " n\n", "", "the last source lists no files"},
        {"source " + a + " n\n" + b + " 1 x\nsource " + c + "\n", "", "the last source lists no files"},
        {"# c\n\nsource " + a.substr(1) + " n\n", "", "line 3: not a source's SHA-256"},
        {"source  " + a + "\n", "", "line 1: not a source's SHA-256"},
        {"source " + std::string(64, 'A') + "\n", "", "line 1: not a source's SHA-256"},
        {"source " + a + "\nsource " + b + "\n" + c + " 1 x\n", "", "line 2: the source before lists no files"},
        {"nonsense\n", "", "line 1: a file before any source"},
        {"\r\n" + b + " 1 x\n", "", "line 2: a file before any source"},
        {"source " + a + "\nsource\n", "", "line 2: not \"<sha256> <size> <path>\""},
        {"source " + a + "\n" + b + "\n", "", "line 2: not \"<sha256> <size> <path>\""},
        {"source " + a + "\n" + b + " \n", "", "line 2: not \"<sha256> <size> <path>\""},
        {"source " + a + "\n" + b + " 12\n", "", "line 2: not \"<sha256> <size> <path>\""},
        {"source " + a + "\n" + std::string(64, 'B') + " 1 x\n", "", "line 2: not a SHA-256"},
        {"source " + a + "\n" + b + " 1234567890123456 x\n", "", "line 2: not a size"},
        {"source " + a + "\n" + b + "  x\n", "", "line 2: not a size"},
        {"source " + a + "\n" + b + " +1 x\n", "", "line 2: not a size"},
        {"source " + a + "\n" + std::string(64, 'B') + " x /abs\n", "", "line 2: not a SHA-256"},
        {"source " + a + "\n" + b + " x /abs\n", "", "line 2: not a size"},
        {"x\n", "", "line 1: a file before any source"},
        {"source " + a + "\n" + b + " 1 /abs\n", "", "line 2: not a plain relative path"},
        {"source " + a + "\n" + b + " 1 a/../b\n", "", "line 2: not a plain relative path"},
        {"source " + a + "\n" + b + " 1 ./b\n", "", "line 2: not a plain relative path"},
        {"source " + a + "\n" + b + " 1 a//b\n", "", "line 2: not a plain relative path"},
        {"source " + a + "\n" + b + " 1 a\\b\n", "", "line 2: not a plain relative path"},
        {"source " + a + "\n" + b + " 1 \n", "", "line 2: not a plain relative path"},
    };
    for (const Case& c : cases) {
        // A preset entry named kept shows whether a call replaced the list or left it alone.
        std::vector<orvex::SourceFiles> sources(1);
        sources[0].name = "kept";
        std::string error = "untouched";
        const bool read = orvex::read_source_files(c.text, sources, error);
        EXPECT_EQ(read, c.error.empty()) << c.text;
        if (read) {
            EXPECT_EQ(shown(sources), c.list) << c.text;
            // Success leaves the error untouched.
            EXPECT_EQ(error, "untouched");
        } else {
            EXPECT_EQ(error, c.error) << c.text;
            // A refused list leaves the preset entry in place.
            EXPECT_EQ(shown(sources), "[ 'kept']") << c.text;
        }
    }
}

TEST(SourceFiles, Sha256TextIsSixtyFourLowerCaseDigits)
{
    // Exactly 64 characters, each 0-9 or a-f.
    EXPECT_TRUE(orvex::is_sha256_text("0123456789abcdef" + std::string(48, 'f')));
    EXPECT_FALSE(orvex::is_sha256_text(std::string(63, 'a')));
    EXPECT_FALSE(orvex::is_sha256_text(std::string(65, 'a')));
    EXPECT_FALSE(orvex::is_sha256_text(std::string(63, 'a') + "A"));
    EXPECT_FALSE(orvex::is_sha256_text(std::string(63, 'a') + "g"));
}

class SourceRecord : public test_support::FolderTest {};

TEST_F(SourceRecord, WrittenWithFourOrFiveLines)
{
    fs::create_directories(path("plain"));
    std::string error = "untouched";
    // An empty copied_from gives four lines, with no copied_from line.
    ASSERT_TRUE(orvex::write_source_record(path("plain"), a, "The disc", "", error));
    EXPECT_EQ(error, "untouched");
    // The at= line is a UTC time to the second.
    const std::regex plain("# The original source these files came from \\(orvex/shared_original.h\\)\\.\n"
                           "sha256=" + a + "\nname=The disc\nat=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\n");
    EXPECT_TRUE(std::regex_match(read(path("plain/rewrought-source.txt")), plain))
        << read(path("plain/rewrought-source.txt"));

    fs::create_directories(path("copied"));
    // A copied_from value may hold spaces and slashes.
    ASSERT_TRUE(orvex::write_source_record(path("copied"), a, "", "/games/kv3 data", error));
    const std::string text = read(path("copied/rewrought-source.txt"));
    EXPECT_NE(text.find("\nname=\nat="), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("Z\ncopied_from=/games/kv3 data\n")) << text;
    EXPECT_EQ(orvex::source_record_sha256(path("copied")), a);
    // No temporary file is left beside the record.
    EXPECT_EQ(files_under(path("copied")).size(), 1u);
}

TEST_F(SourceRecord, ValuesThatWouldAddLinesAreRefusedAndNothingIsWritten)
{
    write("game/rewrought-source.txt", "old");
    // Each case puts an LF or CR into one value, which would add or split a line. All are refused
    // before anything is written.
    for (const auto& [sha, name, from] : {std::tuple{a + "\nsha256=" + b, std::string("n"), std::string()},
                                          std::tuple{a, std::string("n\ncopied_from=/x"), std::string()},
                                          std::tuple{a, std::string("n"), std::string("/x\r")}}) {
        std::string error;
        EXPECT_FALSE(orvex::write_source_record(path("game"), sha, name, from, error));
        EXPECT_EQ(error, "the source record could not be written");
        EXPECT_EQ(files_under(path("game")), (std::map<std::string, std::string>{{"rewrought-source.txt", "old"}}));
    }
}

TEST_F(SourceRecord, AFailedWriteKeepsTheOldRecord)
{
    write("game/rewrought-source.txt", "old");
    ::chmod(path("game").c_str(), 0555);
    const std::string folder = path("game");
    // Runs unprivileged because root could write into the read-only folder anyway.
    EXPECT_EQ(test_support::run_unprivileged([&] {
                  std::string error;
                  return !orvex::write_source_record(folder, a, "n", "", error) &&
                                 error == "the source record could not be written"
                             ? 0
                             : 1;
              }),
              0);
    EXPECT_EQ(files_under(folder), (std::map<std::string, std::string>{{"rewrought-source.txt", "old"}}));
    std::string error;
    // A missing folder is not created.
    EXPECT_FALSE(orvex::write_source_record(path("missing"), a, "n", "", error));
    EXPECT_FALSE(fs::exists(path("missing")));

    // A link planted under the part's name is replaced, never written through.
    write("elsewhere", "keep");
    // A link at the temporary name must be removed and replaced, so its target keeps its text.
    fs::create_symlink(path("elsewhere"), path("game/rewrought-source.txt.part"));
    ASSERT_TRUE(orvex::write_source_record(folder, a, "n", "", error)) << error;
    EXPECT_EQ(read(path("elsewhere")), "keep");
    EXPECT_EQ(orvex::source_record_sha256(folder), a);
    EXPECT_FALSE(fs::exists(fs::symlink_status(path("game/rewrought-source.txt.part"))));
}

TEST_F(SourceRecord, TheFirstSha256LineDecides)
{
    const std::string upper(64, 'B');
    struct Case {
        std::string text;
        std::string sha256;
    };
    // Upper-case hashes read as lower case, and a CR before the LF is dropped. A last line without
    // LF still counts. The first line starting with sha256= decides even when its value is bad,
    // giving an empty result. The key is case-sensitive and must start its line.
    const Case cases[] = {
        {"# c\nsha256=" + a + "\nname=x\n", a},
        {"\r\n\nsha256=" + upper + "\r\n", b},
        {"name=x\nsha256=" + a, a},
        {"sha256=" + a.substr(1) + "\nsha256=" + a + "\n", ""},
        {"sha256=\n", ""},
        {"Sha256=" + a + "\n", ""},
        {" sha256=" + a + "\n", ""},
        {"name=x\n", ""},
        {"", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string folder = "case" + std::to_string(n++);
        write(folder + "/rewrought-source.txt", c.text);
        EXPECT_EQ(orvex::source_record_sha256(path(folder)), c.sha256) << c.text;
    }
    EXPECT_EQ(orvex::source_record_sha256(path("none")), "");
}

TEST_F(SourceRecord, LinksFifosAndLargeFilesReadAsNoRecord)
{
    write("real/rewrought-source.txt", "sha256=" + a + "\n");
    fs::create_directories(path("link"));
    fs::create_symlink(path("real/rewrought-source.txt"), path("link/rewrought-source.txt"));
    // A record that is a link reads as no record.
    EXPECT_EQ(orvex::source_record_sha256(path("link")), "");

    // Would hang waiting for a writer if it were opened for a blocking read.
    fs::create_directories(path("fifo"));
    ASSERT_EQ(::mkfifo(path("fifo/rewrought-source.txt").c_str(), 0644), 0);
    EXPECT_EQ(orvex::source_record_sha256(path("fifo")), "");
    // The same rule holds for the plain text reader.
    EXPECT_EQ(orvex::read_file_text(path("fifo/rewrought-source.txt")), "");

    const std::string record = "sha256=" + a + "\n";
    // A record of exactly 1 MiB is read; one byte more reads as no record.
    write("full/rewrought-source.txt", record + std::string(1024 * 1024 - record.size(), '#'));
    EXPECT_EQ(orvex::source_record_sha256(path("full")), a);
    write("large/rewrought-source.txt", record + std::string(1024 * 1024 - record.size() + 1, '#'));
    EXPECT_EQ(orvex::source_record_sha256(path("large")), "");

    write("bytes", std::string("a\0\r\nb", 5));
    // Bytes come back as stored, NUL and CR included.
    EXPECT_EQ(orvex::read_file_text(path("bytes")), std::string("a\0\r\nb", 5));
    // A folder and a missing file both read as empty text.
    EXPECT_EQ(orvex::read_file_text(path("real")), "");
    EXPECT_EQ(orvex::read_file_text(path("missing")), "");
}

TEST_F(SourceRecord, TheCheckedFormTellsAnUnreadableFileFromAnEmptyOne)
{
    write("empty", "");
    write("bytes", std::string("a\0\r\nb", 5));
    write("full", std::string(1024 * 1024, 'x'));
    write("large", std::string(1024 * 1024 + 1, 'x'));
    write("locked", "secret");
    ::chmod(path("locked").c_str(), 0);
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
    // A link to /dev/zero, a device whose reads never end.
    fs::create_symlink("/dev/zero", path("zero"));
    fs::create_directories(path("folder"));

    struct Case {
        std::string name;
        bool read;
        std::size_t size;
    };
    // read says whether the file was read. On failure the text is emptied, hence size 0.
    const std::vector<Case> cases = {
        {"empty", true, 0},    {"bytes", true, 5},   {"full", true, 1024 * 1024}, {"large", false, 0},
        {"fifo", false, 0},    {"zero", false, 0},   {"folder", false, 0},        {"missing", false, 0},
    };
    for (const Case& c : cases) {
        std::string text = "left over";
        EXPECT_EQ(orvex::read_file_text(path(c.name), text), c.read) << c.name;
        EXPECT_EQ(text.size(), c.size) << c.name;
    }
    std::string bytes;
    ASSERT_TRUE(orvex::read_file_text(path("bytes"), bytes));
    EXPECT_EQ(bytes, std::string("a\0\r\nb", 5));

    // Root reads every file whatever its mode.
    const std::string locked = path("locked");
    EXPECT_EQ(test_support::run_unprivileged([&] {
                  std::string text = "left over";
                  // Unprivileged, a mode 0 file cannot be opened, so the read fails and clears the
                  // text.
                  return !orvex::read_file_text(locked, text) && text.empty() ? 0 : 1;
              }),
              0);
}

} // namespace
