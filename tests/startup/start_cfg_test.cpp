/*
 * Tests how read_start_cfg fills LauncherOptions from kv3.cfg in a given folder, and how
 * cut_trailing_slashes trims paths. The config file is written first, then read into options that
 * already hold values, so each check shows both what the reader changes and what it leaves alone.
 */
#include "startup/start_cfg.h"
#include "startup/write_folder.h"

#include "run_binary.h"

#include <gtest/gtest.h>

namespace {

TEST(StartCfg, CrlfLinesAndRepeatedKeys)
{
    kv3test::TempFolder temp;
    // The lines mix CRLF and LF endings, and the last line has no newline at all. install appears
    // twice. One value holds a second '=', one value is empty, and one key is unknown, so each
    // parsing rule has its own line.
    kv3test::write_file(temp.path() / "kv3.cfg",
                        "install=/old/place\r\n"
                        "qm_install=/games/qm\r\n"
                        " kv1_game=/not/at/start\r\n"
                        "kv3_notes=abc=def\r\n"
                        "install=/new/place\r\n"
                        "qm_notes=\r\n"
                        "unknown=1\n"
                        "kv1_game=/games/kv1");
    sdlfe::LauncherOptions options;
    // A value set beforehand shows that an empty qm_notes= line overwrites it with "" rather than
    // being skipped.
    options.qm_notes = "set before";
    sdlfe::read_start_cfg(temp.path().string(), options);
    // The later install line wins over the earlier one.
    EXPECT_EQ(options.install, "/new/place");
    EXPECT_EQ(options.qm_install, "/games/qm");
    EXPECT_EQ(options.kv1_game, "/games/kv1");
    // The value is split at the first '=' only, so "abc=def" keeps its inner '='.
    EXPECT_EQ(options.kv3_notes, "abc=def");
    EXPECT_EQ(options.qm_notes, "");
}

TEST(StartCfg, MissingFileSetsNothing)
{
    kv3test::TempFolder temp;
    sdlfe::LauncherOptions options;
    options.install = "kept";
    // A missing file leaves a value set beforehand untouched, and leaves unset fields at their
    // defaults.
    sdlfe::read_start_cfg((temp.path() / "none").string(), options);
    EXPECT_EQ(options.install, "kept");
    EXPECT_EQ(options.qm_install, "");
}

TEST(WriteFolderText, TrailingSlashesAreCut)
{
    // Root stays "/", even when it is written as "///". Empty stays empty, and a path with no
    // trailing slash comes back unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"/a/b///", "/a/b"}, {"/", "/"}, {"///", "/"}, {"a/", "a"}, {"", ""}, {"/a/b", "/a/b"},
    };
    for (const auto& [given, cut] : cases) {
        EXPECT_EQ(sdlfe::cut_trailing_slashes(given), cut) << given;
    }
}

} // namespace
