// The table that both kit work folders (the update's and the original
// files') are tried against: what stands at the folder's name before the
// call, and whether the kit may take it. The fixture gives each test its own
// TMPDIR, so the private base lies inside the test's folder.
#ifndef TESTS_ORVEX_UPDATE_WORK_FOLDER_CASES_H
#define TESTS_ORVEX_UPDATE_WORK_FOLDER_CASES_H

#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace work_folder_cases {

namespace fs = std::filesystem;

// Every entry below a folder, links not followed: name -> its content
// ("<folder>" or "-> target" for a link).
inline std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(folder, ec))) {
        return entries;
    }
    if (!fs::is_directory(fs::symlink_status(folder, ec))) {
        entries[""] = fs::is_symlink(fs::symlink_status(folder, ec)) ? "-> " + fs::read_symlink(folder).string()
                                                                      : kv3test::read_file(folder);
        return entries;
    }
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), folder).string();
        if (it->is_symlink()) {
            entries[name] = "-> " + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            entries[name] = "<folder>";
        } else {
            entries[name] = kv3test::read_file(it->path());
        }
    }
    return entries;
}

class WorkFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp_.path().empty());
        fs::create_directories(tmp());
        tmpdir_.emplace("TMPDIR", tmp().string());
    }

    fs::path tmp() const { return temp_.path() / "tmp"; }
    fs::path private_base() const { return tmp() / ("kv3launcher-" + std::to_string(geteuid())); }
    fs::path elsewhere() const { return temp_.path() / "elsewhere"; }

    // Makes the work folder in `base` ("" for the private base) as the
    // function under test does; gives its path or "" with `error` set.
    using MakeFolder = std::function<std::string(const std::string& base, std::string* error)>;

    // Runs the table of what stands at `name` (the work folder's name),
    // in the private base and in a base the game gives: a folder of the
    // kit's or an empty one is taken and gets `marker` with `marker_text`,
    // everything else in it untouched; anything else is refused in the
    // kit's words for a folder that is not its own and left as it was, and
    // nothing it leads to is touched.
    void expect_taken_only_when_kits(const MakeFolder& make, const std::string& name, const std::string& marker,
                                     const std::string& marker_text) const
    {
        struct StandingCase {
            const char* name;
            std::function<void(const fs::path& folder, const fs::path& elsewhere)> make;
            bool taken;
            bool as_root_only = false;  // the row hands a folder to another user
        };
        using kv3test::write_file;
        const StandingCase cases[] = {
            {"nothing", [](const fs::path&, const fs::path&) {}, true},
            {"an empty folder", [](const fs::path& folder, const fs::path&) { fs::create_directories(folder); },
             true},
            {"a marked folder with work files",
             [&](const fs::path& folder, const fs::path&) {
                 write_file(folder / marker, "an older marker\n");
                 write_file(folder / "catalog.json", "{}");
                 write_file(folder / "unpacked/game", "bytes");
             },
             true},
            {"files without the marker",
             [](const fs::path& folder, const fs::path&) {
                 write_file(folder / "notes.txt", "mine");
                 fs::create_directories(folder / "saves");
             },
             false},
            {"a file", [](const fs::path& folder, const fs::path&) { write_file(folder, "a file"); }, false},
            {"a link to an empty folder elsewhere",
             [](const fs::path& folder, const fs::path& elsewhere) {
                 fs::create_directories(elsewhere);
                 fs::create_directories(folder.parent_path());
                 fs::create_directory_symlink(elsewhere, folder);
             },
             false},
            {"a link to a marked folder elsewhere",
             [&](const fs::path& folder, const fs::path& elsewhere) {
                 write_file(elsewhere / marker, marker_text);
                 fs::create_directories(folder.parent_path());
                 fs::create_directory_symlink(elsewhere, folder);
             },
             false},
            {"a marker that is a link to a file elsewhere",
             [&](const fs::path& folder, const fs::path& elsewhere) {
                 write_file(elsewhere / "victim.txt", "not the kit's");
                 fs::create_directories(folder);
                 fs::create_symlink(elsewhere / "victim.txt", folder / marker);
             },
             false},
            {"another user's empty folder",
             [](const fs::path& folder, const fs::path&) {
                 fs::create_directories(folder);
                 ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
             },
             false, true},
        };
        for (const bool private_base_used : {true, false}) {
            for (const StandingCase& c : cases) {
                SCOPED_TRACE(std::string(c.name) + (private_base_used ? " in the private base" : " in the game's base"));
                if (c.as_root_only && geteuid() != 0) {
                    continue;
                }
                const fs::path base = private_base_used ? private_base() : tmp() / c.name;
                if (private_base_used) {
                    ASSERT_EQ(::mkdir(base.c_str(), 0700) == 0 || errno == EEXIST, true);
                }
                const fs::path folder = base / name;
                const fs::path away = elsewhere() / c.name;
                c.make(folder, away);
                const auto before = snapshot(folder);
                const auto away_before = snapshot(away);

                std::string error = "left from before";
                const std::string made = make(private_base_used ? "" : base.string(), &error);
                EXPECT_EQ(snapshot(away), away_before);
                if (c.taken) {
                    EXPECT_EQ(made, folder.string());
                    EXPECT_EQ(error, "left from before");
                    EXPECT_EQ(kv3test::read_file(folder / marker), marker_text);
                    // Everything else in it is as it was.
                    auto after = snapshot(folder);
                    after.erase(marker);
                    auto expected = before;
                    expected.erase(marker);
                    EXPECT_EQ(after, expected);
                } else {
                    EXPECT_EQ(made, "");
                    EXPECT_EQ(error, folder.string() + " is not the kit's folder, so nothing was written to it");
                    EXPECT_EQ(snapshot(folder), before);
                }
                std::error_code ec;
                fs::remove_all(folder, ec);
            }
        }
    }

private:
    kv3test::TempFolder temp_;
    std::optional<kv3test::EnvVar> tmpdir_;
};

}  // namespace work_folder_cases

#endif
