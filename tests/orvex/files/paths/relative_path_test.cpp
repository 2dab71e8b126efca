/*
 * Checks plain_relative_path, which turns a relative path into its canonical form or returns ""
 * when it refuses it. Two further tests cover is_plain_relative_path and is_plain_file_name, which
 * check text already in that form; the second allows one element only.
 */
#include "orvex/files/paths/relative_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PlainCase {
    std::string text;
    std::string plain;
};

TEST(PlainRelativePath, GivesTheCanonicalFormOrRefuses)
{
    // Backslashes become slashes, and "." parts, doubled slashes and trailing slashes are dropped,
    // so "a\\b/./c//d" gives "a/b/c/d". Roots, colons, ".." parts and control bytes, including NUL
    // and 0x7F, are refused, and "." or "./" leave nothing.
    const PlainCase cases[] = {
        {"a\\b/./c//d", "a/b/c/d"},
        {"a/b", "a/b"},
        {"a/", "a"},
        {"./a", "a"},
        {"...", "..."},
        {".hidden/x", ".hidden/x"},
        {"caf\xc3\xa9/\xff", "caf\xc3\xa9/\xff"},  // bytes above 0x7F stay
        {"a b/c d", "a b/c d"},
        {"", ""},
        {"/a", ""},
        {"\\a", ""},  // a backslash root is a root too
        {"a:b", ""},
        {"C:/x", ""},
        {"a/../b", ""},
        {"..", ""},
        {"a/..", ""},
        {"./", ""},
        {".", ""},
        {"//", ""},
        {"a\nb", ""},
        {std::string("a\0b", 3), ""},
        {"a\x1f", ""},
        {"a\x7f", ""},
    };
    for (const PlainCase& c : cases) {
        EXPECT_EQ(orvex::plain_relative_path(c.text), c.plain) << "text: " << c.text;
    }
}

TEST(IsPlainRelativePath, HoldsOnlyForTextsAlreadyInPlainForm)
{
    // Any text the canonical form would change gives false, and so does the empty text.
    const std::pair<std::string, bool> cases[] = {
        {"a/b", true},        {"a", true},         {"a/b c/d.txt", true}, {"\xe2\x82\xac", true},
        {"a//b", false},      {"./a", false},      {"a\\b", false},       {"a/", false},
        {"/a", false},        {"", false},         {"a/./b", false},      {"a/../b", false},
        {"a:b", false},       {"a\tb", false},     {"..", false},
    };
    for (const auto& [text, plain] : cases) {
        EXPECT_EQ(orvex::is_plain_relative_path(text), plain) << "text: " << text;
    }
}

TEST(IsPlainFileName, HoldsOnlyForOneElement)
{
    // One element only: no slash or backslash, no colon, not "." or "..", not empty and no control
    // bytes.
    const std::pair<std::string, bool> cases[] = {
        {"Hexfall-Launcher-2.5.0-x86_64.AppImage", true}, {"a b.zip", true}, {"\xe2\x82\xac", true},
        {"a/b", false}, {"a\\b", false}, {"..", false}, {".", false}, {"/a", false}, {"a/", false},
        {"", false}, {"a\nb", false}, {"a\x7f", false}, {"c:a", false}, {"\\a", false},
    };
    for (const auto& [text, plain] : cases) {
        EXPECT_EQ(orvex::is_plain_file_name(text), plain) << "text: " << text;
    }
}

}  // namespace
