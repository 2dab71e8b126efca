/*
 * Tests reading a sources document and loading it from a file, with the built-in copy as the
 * fallback. The document is a JSON object with a format number, a catalog address list, a key list
 * and an optional unsigned_sums list. read_sources either fills a Sources or sets an error naming
 * the member and its fault, and it lets file addresses pass only when they are allowed.
 * load_sources states in its log line which copy it took and, on fallback, why the file was not
 * used. The helpers build documents as text, so each refusal can be set up one member at a time.
 */
#include "net/keys/sources.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using upgrades::update::Sources;

// Builds a 64-digit key from 62 fixed letters followed by n as two hex digits, so n = 1 gives 62
// 'a' and "01". With capitals it is the same key in upper case, so the reader lower-cases it back
// to key(n).
std::string key(int n, bool capitals = false)
{
    char tail[3];
    std::snprintf(tail, sizeof tail, capitals ? "%02X" : "%02x", n);
    return std::string(62, capitals ? 'A' : 'a') + tail;
}

std::string quoted_list(const std::vector<std::string>& items)
{
    std::string text = "[";
    for (const std::string& item : items) {
        // Only the first item has no leading comma, because until then the text is just "[".
        text += (text.size() > 1 ? ", \"" : "\"") + item + "\"";
    }
    return text + "]";
}

std::vector<std::string> addresses(int count)
{
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i) {
        // Each index gives a distinct https address, so count alone decides the list's length and
        // no address repeats.
        list.push_back("https://mirror" + std::to_string(i) + ".example.org/games.json");
    }
    return list;
}

// A sources.json with the given member texts (raw JSON), in this order.
std::string document(const std::vector<std::pair<std::string, std::string>>& members)
{
    std::string text = "{";
    for (const auto& [name, value] : members) {
        // Members are written in the given order and may repeat; the tests for repeated names rely
        // on this.
        text += (text.size() > 1 ? ", \"" : "\"") + name + "\": " + value;
    }
    return text + "}";
}

std::string with(std::string sources, std::string catalog, std::string keys)
{
    // The three members that every accepted file must have, in this order.
    return document({{"sources", sources}, {"catalog", catalog}, {"keys", keys}});
}

const std::string one_address = quoted_list(addresses(1));
const std::string one_key = quoted_list({key(1)});

TEST(ReadSources, RefusalsNameTheFault)
{
    struct Case {
        std::string text;
        std::string error;
    };
    // The format must be the number 1, and a quoted "1" is not a number. catalog must list 1 to 6
    // distinct https addresses and keys at most 8 distinct keys. unsigned_sums may list at most 6
    // addresses, none containing "..".
    const Case cases[] = {
        // The reader's own message with its offset.
        {"", " at byte 0"},
        {with("1", one_address, one_key) + " x", "text after the value at byte "},
        {"[1]", "not an object"},
        {document({{"catalog", one_address}, {"keys", one_key}}), "no sources number"},
        {with("\"1\"", one_address, one_key), "no sources number"},
        {with("2", one_address, one_key), "a sources format (2) this launcher does not read"},
        {with("-1", one_address, one_key), "a sources format (-1) this launcher does not read"},
        {with("10", one_address, one_key), "a sources format (10) this launcher does not read"},
        {document({{"sources", "1"}, {"keys", one_key}}), "no catalog"},
        {with("1", "\"https://hexfall.games/games.json\"", one_key), "catalog is not a list"},
        {with("1", quoted_list(addresses(7)), one_key), "catalog lists more than 6"},
        {with("1", "[]", one_key), "catalog lists no address"},
        {with("1", "[1]", one_key), "catalog: not a text is not one"},
        {with("1", quoted_list({"http://hexfall.games/games.json"}), one_key),
         "catalog: http://hexfall.games/games.json is not one"},
        {with("1", quoted_list({"file:///srv/games.json"}), one_key),
         "catalog: file:///srv/games.json is not one"},
        {with("1", quoted_list({addresses(1)[0], addresses(1)[0]}), one_key),
         "catalog: " + addresses(1)[0] + " twice"},
        {document({{"sources", "1"}, {"catalog", one_address}}), "no keys"},
        {with("1", one_address, "{}"), "keys is not a list"},
        {with("1", one_address, quoted_list({key(1), key(2), key(3), key(4), key(5), key(6), key(7),
                                             key(8), key(9)})),
         "keys lists more than 8"},
        {with("1", one_address, quoted_list({key(1).substr(1)})), "keys: " + key(1).substr(1) + " is not one"},
        // A key that is not hexadecimal is shown as written.
        {with("1", one_address, quoted_list({"G" + key(1, true).substr(1)})),
         "keys: G" + key(1, true).substr(1) + " is not one"},
        {with("1", one_address, "[7]"), "keys: not a text is not one"},
        {with("1", one_address, quoted_list({key(1, true), key(1)})), "keys: " + key(1) + " twice"},
        {document({{"sources", "1"}, {"catalog", one_address}, {"keys", one_key},
                   {"unsigned_sums", quoted_list(addresses(7))}}),
         "unsigned_sums lists more than 6"},
        {document({{"sources", "1"}, {"catalog", one_address}, {"keys", one_key},
                   {"unsigned_sums", quoted_list({"https://api.example.org/repos/a/../b"})}}),
         "unsigned_sums: https://api.example.org/repos/a/../b is not one"},
    };
    // Keys are compared after lower-casing, so key(1) in capitals followed by key(1) counts as the
    // same key twice and is named in lower case.
    for (const Case& c : cases) {
        Sources sources;
        std::string error;
        EXPECT_FALSE(upgrades::update::read_sources(c.text, false, &sources, &error)) << c.text;
        // Reader errors carry a byte offset that depends on the text, so those are matched by
        // containment and every other error is matched exactly.
        if (c.error.find(" at byte ") != std::string::npos) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, c.error);
        }
    }
}

TEST(ReadSources, AcceptedFiles)
{
    struct Case {
        const char* what;
        std::string text;
        Sources expected;
    };
    // keys may be empty and unsigned_sums absent, and unknown members such as "comment" are
    // skipped. When a member repeats, only its first value counts, so the later "keys": 7 and
    // "sources": 2 are not used.
    const Case cases[] = {
        {"smallest: keys empty, unsigned_sums absent", with("1", one_address, "[]"), {addresses(1), {}, {}}},
        {"1.0 and 1e3 read as 1", with("1.0", one_address, one_key), {addresses(1), {key(1)}, {}}},
        {"six addresses, eight keys in capitals, six prefixes",
         document({{"sources", "1e3"},
                   {"catalog", quoted_list(addresses(6))},
                   {"keys", quoted_list({key(1, true), key(2, true), key(3), key(4), key(5), key(6),
                                         key(7), key(8)})},
                   {"unsigned_sums", quoted_list(addresses(6))},
                   {"comment", "\"ignored\""}}),
         {addresses(6), {key(1), key(2), key(3), key(4), key(5), key(6), key(7), key(8)}, addresses(6)}},
        {"the first of a repeated member counts",
         document({{"sources", "1"}, {"catalog", one_address}, {"keys", one_key},
                   {"keys", "7"}, {"sources", "2"}}),
         {addresses(1), {key(1)}, {}}},
    };
    for (const Case& c : cases) {
        Sources sources;
        // The error starts non-empty to show that a successful read clears it.
        std::string error = "stale";
        ASSERT_TRUE(upgrades::update::read_sources(c.text, false, &sources, &error)) << c.what << ": " << error;
        EXPECT_EQ(error, "");
        EXPECT_EQ(sources.catalog, c.expected.catalog) << c.what;
        EXPECT_EQ(sources.keys, c.expected.keys) << c.what;
        EXPECT_EQ(sources.unsigned_sums, c.expected.unsigned_sums) << c.what;
    }
}

TEST(ReadSources, FileAddressesOnlyWhenAllowedAndWithoutDotDot)
{
    struct Case {
        std::string address;
        bool allowed;
        bool accepted;
    };
    // A file address passes only with permission, with an empty host (three slashes), and without
    // "..".
    const Case cases[] = {
        {"file:///srv/catalog/games.json", true, true},
        {"file:///srv/catalog/games.json", false, false},
        {"file:///srv/../etc/games.json", true, false},
        {"file://host/games.json", true, false},
        {"https://hexfall.games/games.json", true, true},
    };
    for (const Case& c : cases) {
        Sources sources;
        std::string error;
        EXPECT_EQ(upgrades::update::read_sources(with("1", quoted_list({c.address}), "[]"), c.allowed,
                                                 &sources, &error),
                  c.accepted)
            << c.address << (c.allowed ? " allowed" : " refused") << ": " << error;
    }
}

TEST(ReadSources, BuiltInCopyReadsWithFileAddressesRefused)
{
    Sources sources;
    std::string error;
    ASSERT_TRUE(upgrades::update::read_sources(upgrades::update::builtin_sources_text(), false, &sources, &error))
        << error;
    // The built-in copy must itself pass with file addresses refused; it holds 3 catalog
    // addresses, 1 key and 1 unsigned_sums entry.
    EXPECT_EQ(sources.catalog.size(), 3u);
    EXPECT_EQ(sources.keys.size(), 1u);
    EXPECT_EQ(sources.unsigned_sums.size(), 1u);
}

class LoadSources : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp.path().empty());
        folder = temp.path();
        // The built-in copy is read once here so that fallback results can be compared with it.
        ASSERT_TRUE(upgrades::update::read_sources(upgrades::update::builtin_sources_text(), false,
                                                   &builtin, &error));
    }

    std::string write(const std::string& text)
    {
        fs::path path = folder / "sources.json";
        // Binary mode writes the text exactly as given, with no line-ending translation.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    kv3test::TempFolder temp;
    fs::path folder;
    Sources builtin;
    std::string error;
};

TEST_F(LoadSources, ReadableFileIsTaken)
{
    std::string path = write(with("1", quoted_list({"file:///srv/games.json"}), one_key));
    std::string log_line;
    Sources sources = upgrades::update::load_sources(path, true, &log_line);
    EXPECT_EQ(log_line, "sources: " + path);
    EXPECT_EQ(sources.catalog, std::vector<std::string>{"file:///srv/games.json"});
    EXPECT_EQ(sources.keys, std::vector<std::string>{key(1)});
}

TEST_F(LoadSources, OtherwiseTheBuiltInCopySaysWhy)
{
    std::string refused = write(with("1", quoted_list(addresses(7)), one_key));
    std::string missing = (folder / "missing.json").string();
    struct Case {
        std::string path;
        bool allow_files;
        std::string log_line;
    };
    // Each case falls back for a different reason. There may be no file, including the empty path.
    // The reader may refuse the file, and its error is quoted. Or the path is a folder, which
    // exists but cannot be read.
    const Case cases[] = {
        {missing, false, "sources: the built-in copy (" + missing + ": it is not there)"},
        {"", false, "sources: the built-in copy (: it is not there)"},
        {refused, false, "sources: the built-in copy (" + refused + ": catalog lists more than 6)"},
        {folder.string(), false, "sources: the built-in copy (" + folder.string() + ": it cannot be read)"},
    };
    for (const Case& c : cases) {
        std::string log_line;
        Sources sources = upgrades::update::load_sources(c.path, c.allow_files, &log_line);
        EXPECT_EQ(log_line, c.log_line);
        // Whatever the reason, the fallback gives the built-in catalog and keys.
        EXPECT_EQ(sources.catalog, builtin.catalog) << c.path;
        EXPECT_EQ(sources.keys, builtin.keys) << c.path;
    }
}

TEST_F(LoadSources, FileAddressInAFileReadWithoutPermissionIsRefused)
{
    std::string path = write(with("1", quoted_list({"file:///srv/games.json"}), one_key));
    std::string log_line;
    // Without permission the same document is refused for its file address, and the built-in copy
    // is used instead.
    upgrades::update::load_sources(path, false, &log_line);
    EXPECT_EQ(log_line, "sources: the built-in copy (" + path + ": catalog: file:///srv/games.json is not one)");
}

} // namespace
