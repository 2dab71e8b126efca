// A game's installed folder with the player's carried entries, an unpacked
// new copy of it, and whole-tree snapshots (kinds, modes, bytes, link
// targets) to tell the old copy from the new one exactly.
#ifndef TESTS_ORVEX_UPDATE_UPDATE_SWAP_FIXTURE_H
#define TESTS_ORVEX_UPDATE_UPDATE_SWAP_FIXTURE_H

#include "orvex/update/apply/new_copy_swap.h"
#include "orvex/update/apply/update_siblings.h"
#include "tests/support/folder_fixture.h"
#include "tests/support/kill_at_step.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace test_support {

// Every entry under `top` (and `top` itself as ".") by relative name:
// "folder 0755", "file 0644 <bytes>" or "link <target>", links not followed.
// A missing top gives an empty map.
using Snapshot = std::map<std::string, std::string>;

inline std::string mode_text(const std::filesystem::path& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return "?";
    }
    char text[8] = {};
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    return text;
}

inline std::string entry_text(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (fs::is_symlink(status)) {
        return "link " + fs::read_symlink(path, ec).string();
    }
    if (fs::is_directory(status)) {
        return "folder " + mode_text(path);
    }
    return "file " + mode_text(path) + " " + read_file(path);
}

inline Snapshot snapshot(const std::filesystem::path& top)
{
    namespace fs = std::filesystem;
    Snapshot shot;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(top, ec))) {
        return shot;
    }
    shot["."] = entry_text(top);
    for (fs::recursive_directory_iterator it(top, ec), end; !ec && it != end; it.increment(ec)) {
        shot[it->path().lexically_relative(top).string()] = entry_text(it->path());
    }
    return shot;
}

inline std::string listing(const Snapshot& shot)
{
    std::string text;
    for (const auto& [name, what] : shot) {
        text += "  " + name + " = " + what + "\n";
    }
    return text.empty() ? "  (nothing)\n" : text;
}

// The entries of `shot` at or under one of the top names.
inline Snapshot only_under(const Snapshot& shot, const std::vector<std::string>& tops)
{
    Snapshot kept;
    for (const auto& [name, what] : shot) {
        for (const std::string& top : tops) {
            if (name == top || name.rfind(top + "/", 0) == 0) {
                kept[name] = what;
            }
        }
    }
    return kept;
}

class UpdateSwapTest : public FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        installed_ = root_ / "game";
        new_copy_ = root_ / "work" / "unpacked";
    }

    // The installed copy with the player's save folder and portable mark,
    // and the unpacked new copy: other bytes, a new link, modes of several
    // kinds. No siblings.
    void make_layout() const
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        for (const fs::path& path : {installed_, new_copy_, fs::path(new_sibling()), fs::path(old_sibling())}) {
            fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
            fs::remove_all(path, ec);
        }
        write("game/game", "old program");
        write("game/data/a.pak", "old a");
        write("game/data/old-only.pak", "only in the old copy");
        write("game/rewrought-files.sha256", "old manifest");
        write("game/saves/slot1.sav", "the player's save");
        write("game/saves/deep/slot2.sav", "another save");
        write("game/portable.txt", "portable");
        fs::create_symlink("data/a.pak", installed_ / "lib");
        fs::permissions(installed_ / "game", fs::perms(0755));

        write("work/unpacked/game", "new program");
        write("work/unpacked/data/a.pak", "new a");
        write("work/unpacked/data/b.pak", "new b, read only");
        write("work/unpacked/tools/run.sh", "#!/bin/sh\n");
        write("work/unpacked/rewrought-files.sha256", "new manifest");
        fs::create_symlink("data/b.pak", new_copy_ / "current");
        fs::create_symlink("/nowhere/at/all", new_copy_ / "dangling");
        fs::permissions(new_copy_ / "game", fs::perms(0755));
        fs::permissions(new_copy_ / "data" / "b.pak", fs::perms(0444));
        fs::permissions(new_copy_ / "tools" / "run.sh", fs::perms(0750));
        fs::permissions(new_copy_ / "tools", fs::perms(0750));
        fs::permissions(new_copy_, fs::perms(0751));
    }

    std::vector<std::string> carried() const { return {"saves", "portable.txt"}; }

    // What the installed folder holds after a successful swap: the new copy
    // with the old copy's carried entries.
    Snapshot new_with_carried(const Snapshot& old_copy) const
    {
        Snapshot expected = snapshot(new_copy_);
        for (const auto& [name, what] : only_under(old_copy, carried())) {
            expected[name] = what;
        }
        return expected;
    }

    std::string new_sibling() const { return installed_.string() + ".new"; }
    std::string old_sibling() const { return installed_.string() + ".old"; }

    // A carried entry under the sibling's name, or the mark in the
    // installed folder: what must never be left after a repair.
    std::string leftovers_seen() const
    {
        namespace fs = std::filesystem;
        std::string seen;
        std::error_code ec;
        for (const std::string& sibling : {new_sibling(), old_sibling()}) {
            for (const std::string& name : carried()) {
                if (fs::exists(fs::symlink_status(fs::path(sibling) / name, ec))) {
                    seen += sibling + "/" + name + " ";
                }
            }
        }
        if (fs::exists(fs::symlink_status(installed_ / orvex::kUpdateCopyMarkName, ec))) {
            seen += "the mark in the installed folder";
        }
        return seen;
    }

    // The crash test of the swap: the new copy put in place (carried entries
    // kept) by a child killed after each step in turn, then `next_start`, a
    // fresh process giving its exit code, which must be 0 and repair: the
    // folder is then the old copy or the new one, with no carried entry or
    // mark left behind, and `then` checks what the caller checks besides.
    // `also` sees every step of the swap and may fail it.
    void expect_one_whole_copy_after_each_kill(const std::function<int()>& next_start,
                                               const std::function<void(const Snapshot& new_copy)>& then,
                                               const kv3test::StepRule::Rule& also = {})
    {
        Snapshot old_copy;
        Snapshot new_copy;
        int new_seen = 0;
        const int runs = kv3test::kill_after_each_step(
            [&] {
                make_layout();
                old_copy = snapshot(installed_);
                new_copy = new_with_carried(old_copy);
            },
            [&] {
                std::string error;
                return orvex::put_new_copy_in_place(new_copy_.string(), installed_.string(), "game", error,
                                                    carried());
            },
            [&](int steps, kv3test::StepEnd end) {
                SCOPED_TRACE("killed after " + std::to_string(steps) + " steps");
                EXPECT_NE(end, kv3test::StepEnd::failed);
                EXPECT_EQ(next_start(), 0);
                const std::string now = listing(snapshot(installed_));
                if (now == listing(new_copy)) {
                    ++new_seen;
                } else {
                    EXPECT_EQ(now, listing(old_copy)) << "neither copy";
                    EXPECT_NE(end, kv3test::StepEnd::done);
                }
                EXPECT_EQ(leftovers_seen(), "");
                then(new_copy);
            },
            1000, also);
        EXPECT_GT(runs, 20);
        EXPECT_GE(new_seen, 2);
    }

    std::filesystem::path installed_;
    std::filesystem::path new_copy_;
};

} // namespace test_support

#endif
