// A game folder with an old copy, a new copy in its inner stage, and a
// player's folder the old copy links to; and a way to compare whole trees.
#ifndef TESTS_ORVEX_FILES_SWAP_FIXTURE_H
#define TESTS_ORVEX_FILES_SWAP_FIXTURE_H

#include "tests/support/folder_fixture.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace test_support {

// Every entry below `top` by relative name: "file:" and the content, "link:"
// and where it points, or "folder". Links are not followed. A missing top
// gives an empty tree; the top itself is not listed.
using Tree = std::map<std::string, std::string>;

inline Tree tree_of(const std::filesystem::path& top)
{
    namespace fs = std::filesystem;
    Tree tree;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(top, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().lexically_relative(top).string();
        const fs::file_status status = it->symlink_status(ec);
        if (fs::is_symlink(status)) {
            tree[name] = "link:" + fs::read_symlink(it->path(), ec).string();
        } else if (fs::is_directory(status)) {
            tree[name] = "folder";
        } else {
            tree[name] = "file:" + read_file(it->path());
        }
    }
    return tree;
}

// The tree without the entries under `name` (and `name` itself).
inline Tree without(Tree tree, const std::string& name)
{
    for (auto it = tree.begin(); it != tree.end();) {
        if (it->first == name || it->first.rfind(name + "/", 0) == 0) {
            it = tree.erase(it);
        } else {
            ++it;
        }
    }
    return tree;
}

inline std::string describe(const Tree& tree)
{
    std::string text;
    for (const auto& [name, what] : tree) {
        text += "  " + name + " = " + what + "\n";
    }
    return text.empty() ? "  (nothing)\n" : text;
}

// What changed from `before` to `after`, by name in byte order: "+name" for
// an entry added, "-name" for one that went, "~name" for one that differs.
inline std::vector<std::string> tree_changes(const Tree& before, const Tree& after)
{
    std::map<std::string, std::string> changes;
    for (const auto& [name, what] : before) {
        const auto now = after.find(name);
        if (now == after.end()) {
            changes[name] = "-" + name;
        } else if (now->second != what) {
            changes[name] = "~" + name;
        }
    }
    for (const auto& [name, what] : after) {
        if (before.find(name) == before.end()) {
            changes[name] = "+" + name;
        }
    }
    std::vector<std::string> list;
    for (const auto& [name, change] : changes) {
        list.push_back(change);
    }
    return list;
}

constexpr const char* kMark = "rewrought-files.sha256";

inline void write_at(const std::filesystem::path& file, const std::string& content)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
    EXPECT_TRUE(out.good()) << file;
}

class SwapTest : public FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        target_ = root_ / "game";
    }

    // The old copy in the target (with a leftover of an earlier swap and a
    // lock file), the new copy in its inner stage, the player's folder.
    void make_game() const
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::remove_all(target_, ec);
        fs::remove_all(root_ / "player", ec);
        write("player/saves/slot1.sav", "the player's save");
        write("game/a.txt", "old a");
        write("game/data/x.bin", "old x");
        write(std::string("game/") + kMark, "old manifest");
        write("game/.orvex-lock", "lock");
        write("game/.orvex-old/junk.txt", "a leftover");
        fs::create_directory_symlink(root_ / "player" / "saves", target_ / "saves");
        write("game/.orvex-stage/b.txt", "new b");
        write("game/.orvex-stage/data/x.bin", "new x");
        write(std::string("game/.orvex-stage/") + kMark, "new manifest");
        write("game/.orvex-stage/.orvex-lock", "the stage's own lock");
    }

    // What the target holds before the swap, and after a successful one.
    static Tree old_copy()
    {
        return {{"a.txt", "file:old a"},
                {"data", "folder"},
                {"data/x.bin", "file:old x"},
                {kMark, "file:old manifest"},
                {".orvex-lock", "file:lock"},
                {"saves", "link:"}};
    }
    static Tree new_copy()
    {
        return {{"b.txt", "file:new b"},
                {"data", "folder"},
                {"data/x.bin", "file:new x"},
                {kMark, "file:new manifest"},
                {".orvex-lock", "file:lock"}};
    }

    // The tree with the link's target filled in for this test's folder.
    Tree with_link(Tree tree) const
    {
        auto it = tree.find("saves");
        if (it != tree.end()) {
            it->second = "link:" + (root_ / "player" / "saves").string();
        }
        return tree;
    }

    Tree player() const { return tree_of(root_ / "player"); }
    static Tree player_copy()
    {
        return {{"saves", "folder"}, {"saves/slot1.sav", "file:the player's save"}};
    }

    std::string stage() const { return (target_ / ".orvex-stage").string(); }

    std::filesystem::path target_;
};

}  // namespace test_support

#endif  // TESTS_ORVEX_FILES_SWAP_FIXTURE_H
