/*
 * Tests the launcher's font search layer by layer. font_folders turns XDG_DATA_HOME, HOME and
 * XDG_DATA_DIRS into candidate folders followed by two fixed ones. font_files walks those folders
 * for font file names and returns them sorted, up to a limit. pick_system_font chooses from that
 * list by preferred names and a usability callback, and font_usable opens a file and checks it for
 * glyphs. choose_font joins these, trying an assets font.ttf, then a fixed list, then the system
 * search. Tests that read the environment set it through FontEnvironment, which restores it when
 * it goes out of scope.
 */
#include "ui/fonts/font_choice.h"

#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>


#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>


namespace fs = std::filesystem;

namespace {

const fs::path dejavu_folder = "/usr/share/fonts/truetype/dejavu";
const fs::path dejavu_sans = dejavu_folder / "DejaVuSans.ttf";

using kv3test::TempFolder;
using kv3test::write_file;

// Sets or removes the font search's variables for one test and puts the old
// values back afterwards.
class FontEnvironment {
public:
    // The all-unset and all-empty cases show that unset and empty values give the same folders.
    FontEnvironment(const std::optional<std::string>& data_home, const std::optional<std::string>& home,
                    const std::optional<std::string>& data_dirs)
        : data_home_var("XDG_DATA_HOME", data_home), home_var("HOME", home), data_dirs_var("XDG_DATA_DIRS", data_dirs)
    {
    }

private:
    kv3test::EnvVar data_home_var;
    kv3test::EnvVar home_var;
    kv3test::EnvVar data_dirs_var;
};

// Both helpers create missing parent folders first; copy_file and create_symlink throw on failure,
// so a test stops if its setup goes wrong.
void copy_font(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to);
}

void link_to(const fs::path& target, const fs::path& link)
{
    fs::create_directories(link.parent_path());
    fs::create_symlink(target, link);
}

struct FolderCase {
    const char* name;
    std::optional<std::string> data_home;
    std::optional<std::string> home;
    std::optional<std::string> data_dirs;
    std::vector<std::string> expected_first;  // before the two fixed folders
};

TEST(FontFolders, FromTheEnvironment)
{
    // The cases show the joining rules. XDG_DATA_DIRS is split on colons and empty parts are
    // dropped. Values are appended to as plain text without normalising, so relative paths and
    // doubled slashes stay as they are, and repeated folders are not merged. HOME contributes two
    // folders and the other variables one each.
    const FolderCase cases[] = {
        {"all unset", std::nullopt, std::nullopt, std::nullopt, {}},
        {"all empty", "", "", "", {}},
        {"all set",
         "/data",
         "/home/p",
         "/a:/b",
         {"/data/fonts", "/home/p/.local/share/fonts", "/home/p/.fonts", "/a/fonts", "/b/fonts"}},
        {"empty parts skipped", std::nullopt, std::nullopt, "::/only::", {"/only/fonts"}},
        {"leading, doubled and trailing colons", std::nullopt, std::nullopt, ":/a::/b:", {"/a/fonts", "/b/fonts"}},
        {"relative values taken as written", "rel", std::nullopt, "share", {"rel/fonts", "share/fonts"}},
        {"plain text joins", "/data/", "/home/p/", std::nullopt,
         {"/data//fonts", "/home/p//.local/share/fonts", "/home/p//.fonts"}},
        {"repeats kept", "/same", std::nullopt, "/same:/same", {"/same/fonts", "/same/fonts", "/same/fonts"}},
    };
    for (const FolderCase& c : cases) {
        const FontEnvironment environment(c.data_home, c.home, c.data_dirs);
        std::vector<std::string> expected = c.expected_first;
        expected.push_back("/usr/local/share/fonts");
        expected.push_back("/usr/share/fonts");
        EXPECT_EQ(sdlfe::font_folders(), expected) << c.name;
    }
}

// Builds a tree where only some names should count. Extensions match in any case and include .ttc,
// and subfolders are searched. A link to a file is followed, but a broken link, a directory named
// like a font and a link to a folder are not. Contents are never checked. Missing folders and
// plain files in the folder list are skipped, and b given twice yields its file twice.
TEST(FontFiles, CollectsFontFilesSorted)
{
    TempFolder temp;
    const fs::path a = temp.path() / "a";
    const fs::path b = temp.path() / "b";
    const fs::path outside = temp.path() / "outside";
    copy_font(dejavu_sans, a / "Sans.ttf");
    write_file(a / "deep" / "er" / "Bogus.TTF", "not a font");
    write_file(a / "Shape.OtF", "x");
    write_file(a / "Set.ttc", "x");
    write_file(a / "notes.txt", "x");
    write_file(a / ".ttf", "x");           // a hidden name, no extension
    write_file(a / "ttf", "x");
    fs::create_directories(a / "folder.ttf");
    link_to(dejavu_sans, a / "Linked.ttf");
    link_to(a / "missing.ttf", a / "Broken.ttf");
    write_file(outside / "Outside.ttf", "x");
    link_to(outside, a / "linked-folder");  // not followed
    copy_font(dejavu_sans, b / "B.ttf");
    write_file(temp.path() / "plain-file", "x");

    const std::vector<std::string> folders = {
        b.string(), (temp.path() / "missing").string(), (temp.path() / "plain-file").string(), a.string(), b.string(),
    };
    // The whole result is sorted by byte order rather than kept per folder. So a's files come
    // before b's although b is listed first, and capitals sort before the lowercase deep folder.
    const std::vector<std::string> expected = {
        (a / "Linked.ttf").string(), (a / "Sans.ttf").string(),   (a / "Set.ttc").string(),
        (a / "Shape.OtF").string(),  (a / "deep" / "er" / "Bogus.TTF").string(),
        (b / "B.ttf").string(),      (b / "B.ttf").string(),
    };
    EXPECT_EQ(sdlfe::font_files(folders), expected);
}

TEST(FontFiles, StopsAtTheLimitOverAllFolders)
{
    TempFolder temp;
    for (int i = 0; i < 4; ++i) {
        write_file(temp.path() / "a" / ("A" + std::to_string(i) + ".ttf"), "x");
        write_file(temp.path() / "b" / ("B" + std::to_string(i) + ".ttf"), "x");
    }
    const std::vector<std::string> folders = {(temp.path() / "a").string(), (temp.path() / "b").string(),
                                              (temp.path() / "a").string()};
    // With a limit of 6 and folders a, b, a, the walk takes a's four files and two of b's before
    // stopping, and the kept files are then sorted. Without a limit a is walked twice, giving 12.
    const std::vector<std::string> found = sdlfe::font_files(folders, 6);
    ASSERT_EQ(found.size(), 6u);
    int from_b = 0;
    for (const std::string& file : found) {
        from_b += fs::path(file).parent_path().filename() == "b" ? 1 : 0;
    }
    EXPECT_EQ(from_b, 2);
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
    EXPECT_EQ(sdlfe::font_files(folders).size(), 12u);
    EXPECT_EQ(sdlfe::font_file_limit, 20000u);
}

struct PickCase {
    const char* name;
    std::vector<std::string> files;
    std::set<std::string> usable;  // files that pass the test
    std::string expected;
    std::vector<std::string> tested;
};

// Preferred names are matched in the list's order and in any case, and they are taken without
// calling the test, so their tested lists stay empty. Other files are tried in order. A bold file
// that passes wins at once. The first passing non-bold file is kept as a fallback, and no later
// non-bold file is tested. Barred names are skipped untested. When nothing passes, the result is
// empty.
TEST(PickSystemFont, Table)
{
    const std::set<std::string> everything = {
        "/f/Foo-Regular.otf", "/f/A.ttf", "/f/B.ttf", "/f/C.ttf", "/f/B-Bold.ttf", "/f/Z-Bold.ttf",
    };
    const PickCase cases[] = {
        {"no files", {}, everything, "", {}},
        {"preferred names in their own order",
         {"/a/LiberationSans-Bold.ttf", "/b/DejaVuSansCondensed-Bold.ttf"}, {}, "/b/DejaVuSansCondensed-Bold.ttf", {}},
        {"first file of the best name", {"/a/DejaVuSans-Bold.ttf", "/b/DejaVuSans-Bold.ttf"}, {}, "/a/DejaVuSans-Bold.ttf", {}},
        {"name in capitals", {"/x/Other-Bold.ttf", "/x/NOTOSANS-BOLD.TTF"}, {}, "/x/NOTOSANS-BOLD.TTF", {}},
        {"symbol barred, regular as fallback", {"/f/Foo-Regular.otf", "/f/FooSymbol-Bold.ttf"}, everything,
         "/f/Foo-Regular.otf", {"/f/Foo-Regular.otf"}},
        {"italic and oblique barred in any case",
         {"/f/Foo-BoldItalic.ttf", "/f/Foo-OBLIQUE.ttf", "/f/Emoji.ttf", "/f/IconS.ttf"}, everything, "", {}},
        {"a bold file that fails is passed over", {"/f/A-Bold.ttf", "/f/B-Bold.ttf"}, everything, "/f/B-Bold.ttf",
         {"/f/A-Bold.ttf", "/f/B-Bold.ttf"}},
        {"one fallback tested", {"/f/A.ttf", "/f/B.ttf", "/f/C.ttf"}, everything, "/f/A.ttf", {"/f/A.ttf"}},
        {"fallback after a failing file", {"/f/A.ttf", "/f/B.ttf", "/f/C.ttf"}, {"/f/B.ttf", "/f/C.ttf"}, "/f/B.ttf",
         {"/f/A.ttf", "/f/B.ttf"}},
        {"bold wins over a held fallback", {"/f/A.ttf", "/f/B.ttf", "/f/Z-Bold.ttf"}, everything, "/f/Z-Bold.ttf",
         {"/f/A.ttf", "/f/Z-Bold.ttf"}},
        {"nothing passes", {"/f/A.ttf", "/f/Z-Bold.ttf"}, {}, "", {"/f/A.ttf", "/f/Z-Bold.ttf"}},
    };
    for (const PickCase& c : cases) {
        std::vector<std::string> tested;
        // Records each file the picker tests, so the order and number of calls can be compared as
        // well as the result.
        const auto test = [&](const std::string& file) {
            tested.push_back(file);
            return c.usable.count(file) > 0;
        };
        EXPECT_EQ(sdlfe::pick_system_font(c.files, sdlfe::preferred_font_names(), test), c.expected) << c.name;
        EXPECT_EQ(tested, c.tested) << c.name;
    }
}

TEST(PickSystemFont, WithoutATestEveryFileCounts)
{
    // With no test callback and no preferred names every file passes, and a bold file still beats
    // an earlier regular one.
    EXPECT_EQ(sdlfe::pick_system_font({"/f/A.ttf", "/f/B.ttf"}, {}, {}), "/f/A.ttf");
    EXPECT_EQ(sdlfe::pick_system_font({"/f/A.ttf", "/f/B-Bold.ttf"}, {}, {}), "/f/B-Bold.ttf");
}

TEST(FontUsable, OpensRealFontsAndChecksGlyphs)
{
    TempFolder temp;
    write_file(temp.path() / "Bogus.TTF", "this is not a font at all");
    const fs::path all_three = temp.path() / "all-three.ttf";
    const fs::path no_zero = temp.path() / "no-zero.ttf";
    // pyftsubset cuts DejaVu Sans down to the listed code points. The copy without the zero digit
    // must be refused, which shows that font_usable checks for that glyph.
    for (const auto& [out, unicodes] : {std::pair{all_three, "U+0041,U+0061,U+0030"},
                                        std::pair{no_zero, "U+0041,U+0061"}}) {
        ASSERT_EQ(kv3test::run_program({"pyftsubset", dejavu_sans.string(), std::string("--unicodes=") + unicodes,
                               "--output-file=" + out.string()}),
                  0)
            << out;
    }
    link_to(dejavu_sans, temp.path() / "link.ttf");

    const std::pair<fs::path, bool> cases[] = {
        {dejavu_sans, true},
        {temp.path() / "link.ttf", true},
        {all_three, true},
        {no_zero, false},
        {temp.path() / "Bogus.TTF", false},
        {temp.path() / "missing.ttf", false},
        {temp.path(), false},
    };
    // A symbolic link to a real font is accepted; unreadable contents, a missing file and a folder
    // are refused.
    for (const auto& [path, usable] : cases) {
        EXPECT_EQ(sdlfe::font_usable(path.string()), usable) << path;
    }
}

TEST(ChooseFont, AssetsFontIsTakenOnItsName)
{
    TempFolder temp;
    const fs::path assets = temp.path() / "assets";
    write_file(assets / "font.ttf", "bogus");
    const std::vector<std::string> fixed = {dejavu_sans.string()};
    // The assets font.ttf is returned without being opened, since its contents are not a font.
    EXPECT_EQ(sdlfe::choose_font(assets.string(), fixed), (assets / "font.ttf").string());
}

TEST(ChooseFont, FixedListInOrder)
{
    TempFolder temp;
    const fs::path assets = temp.path() / "assets";
    fs::create_directories(assets);
    write_file(temp.path() / "fixed" / "damaged.ttf", "bogus");
    copy_font(dejavu_sans, temp.path() / "fixed" / "good.ttf");
    // The fixed list is judged on existence alone: the missing file is skipped, but the damaged
    // one is chosen over the good one after it.
    const std::vector<std::string> fixed = {
        (temp.path() / "fixed" / "missing.ttf").string(),
        (temp.path() / "fixed" / "damaged.ttf").string(),
        (temp.path() / "fixed" / "good.ttf").string(),
    };
    // No "font.ttf" in the assets folder, and no assets folder at all: a
    // font.ttf in the working folder is not looked at.
    EXPECT_EQ(sdlfe::choose_font(assets.string(), fixed), fixed[1]);
    // An empty assets string skips the assets step and goes straight to the fixed list.
    EXPECT_EQ(sdlfe::choose_font("", fixed), fixed[1]);
}

TEST(ChooseFont, SystemSearchWhenNoFixedFontExists)
{
    TempFolder temp;
    const fs::path data_home = temp.path() / "data";
    // A copy under a preferred name, and a symbol font that would sort first.
    link_to(dejavu_folder / "DejaVuSansCondensed-Bold.ttf", data_home / "fonts" / "LiberationSansNarrow-Bold.ttf");
    write_file(data_home / "fonts" / "AAA-Bold.ttf", "bogus");
    // Only XDG_DATA_HOME is set and the fixed entry is missing, so the system search runs. There
    // the preferred name wins over the bogus bold file that sorts first.
    const FontEnvironment environment(data_home.string(), std::nullopt, std::nullopt);
    const std::vector<std::string> fixed = {(temp.path() / "missing.ttf").string()};
    EXPECT_EQ(sdlfe::choose_font("", fixed), (data_home / "fonts" / "LiberationSansNarrow-Bold.ttf").string());
}

TEST(ChooseFont, SystemSearchTestsFontsWithoutAPreferredName)
{
    TempFolder temp;
    const fs::path data_home = temp.path() / "data";
    // The bogus bold file sorts first but fails the test; the real one passes.
    write_file(data_home / "fonts" / "0000-Bold.TTF", "bogus");
    copy_font(dejavu_sans, data_home / "fonts" / "0001-Bold.ttf");
    const FontEnvironment environment(data_home.string(), "", "");
    const std::vector<std::string> files = sdlfe::font_files(sdlfe::font_folders());
    ASSERT_GE(files.size(), 2u);
    // Confirms that the bogus file really is first; otherwise the pick below would prove nothing
    // about passing over a failing file.
    ASSERT_EQ(files[0], (data_home / "fonts" / "0000-Bold.TTF").string());
    EXPECT_EQ(sdlfe::pick_system_font(files, {}, sdlfe::font_usable),
              (data_home / "fonts" / "0001-Bold.ttf").string());
}

} // namespace
