/*
 * Tests read_catalog, which fills a Catalog from a catalog document, in its two modes: strict,
 * with no warnings list, where any fault refuses the read, and tolerant, with a warnings list,
 * where a fault of one piece drops that piece and adds a warning. Each Case pairs a document built
 * with the fixture helpers with the refusal expected in each mode, the tolerant warnings and a
 * check on the result. cases() builds the whole table, and EveryFaultInBothModes runs every entry
 * through both modes with the test variables set as the entry asks. Further tests cover stable
 * sorting, key look-ups among many games, the name and address helpers, and FieldReader.
 */
#include "upgrades/catalog/catalog_names.h"
#include "upgrades/catalog/catalog_reader.h"
#include "upgrades/catalog/field_reader.h"

#include "tests/support/env_var.h"
#include "tests/upgrades/catalog/catalog_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace upgrades::update;

using cattest::document;
using cattest::game;
using cattest::list_of;
using cattest::object;
using cattest::quoted;
using cattest::source;

// Two distinct keys of 64 lower-case hex digits, the form the key lists accept.
const std::string key_a(64, 'a');
const std::string key_b(64, 'b');

std::string home(int i, int order)
{
    return object({{"key", quoted("h" + std::to_string(i))},
                   {"releases", quoted("https://h" + std::to_string(i) + ".example/repos/{repo}/releases")},
                   {"order", std::to_string(order)}});
}

std::string addresses(int count)
{
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i) {
        items.push_back(quoted("https://c" + std::to_string(i) + ".example/games.json"));
    }
    return list_of(items);
}

// `count` distinct keys: 63 'a's and then the i-th of the sixteen hex digits, so the keys differ
// only in their last digit and stay distinct for a count of up to 16.
std::string keys(int count)
{
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i) {
        items.push_back(quoted(std::string(63, 'a') + "0123456789abcdef"[i]));
    }
    return list_of(items);
}

// Which test variable a case sets: KV3_GAMES_API to "x", KV3_SOURCES_FILE to "", or neither. The
// runner clears whichever variable the case does not ask for.
enum class Env { none, games_api, sources_file };

// One table entry. An empty error string means that mode must read the document, and `check` runs
// only on a read that passed.
struct Case {
    // The label that SCOPED_TRACE attaches to every failure inside the case.
    const char* what;
    // The whole document given to read_catalog.
    std::string text;
    // The strict read's refusal, "" when it reads.
    std::string strict_error;
    // The tolerant read's refusal, "" when it reads; then its warnings.
    std::string tolerant_error;
    // Only the warnings this read adds. The runner expects them after a "kept" entry that was
    // already in the list.
    std::vector<std::string> warnings;
    // What every read that passed must hold.
    std::function<void(const Catalog&)> check = nullptr;
    // The variable set while this case runs. File addresses are accepted only under one of the two
    // variables.
    Env env = Env::none;
};

// A fault of the document as a whole: both modes refuse it alike.
Case refused(const char* what, std::string text, std::string error)
{
    // Both modes get the same error, no warnings are expected, and there is no check, because
    // neither read passes.
    return Case{what, std::move(text), error, error, {}};
}

// A piece's fault: the strict read refuses with it, the tolerant one warns
// with `suffix` and reads on.
Case left_out(const char* what, std::string text, const std::string& problem, const std::string& suffix,
              std::function<void(const Catalog&)> check = nullptr, Env env = Env::none)
{
    // The tolerant warning is the strict error followed by the suffix. For example, "homes lists
    // more than 4" plus homes_kept gives "homes lists more than 4 (the built-in homes kept)". The
    // check runs only on the tolerant result, because the strict read is refused.
    return Case{what, std::move(text), problem, "", {problem + suffix}, std::move(check), env};
}

// Both modes must read the document with no warning and no error, and both results go through
// `check`.
Case reads(const char* what, std::string text, std::function<void(const Catalog&)> check = nullptr, Env env = Env::none)
{
    // Case expects warnings after the kept entry, so an empty list here means the tolerant read
    // may add none.
    return Case{what, std::move(text), "", "", {}, std::move(check), env};
}

// The warning suffix for a top-level piece (a list or the counts) that is dropped while the rest
// is read.
const std::string piece = " (left out)";
// The warning suffix when one part of a game (its files or a list of sources) is dropped and the
// game stays. Faults that drop a whole game or family have no suffix.
const std::string part = " (left out, the game kept)";
// The warning suffix for any homes fault: the catalog's homes are dropped as a whole.
const std::string homes_kept = " (the built-in homes kept)";

// Builds the table. Most entries change one member of a document that passes every check, so the
// expected message can come only from that member.
std::vector<Case> cases()
{
    // The prefix of every message about the first game, whose key is kv3.
    const std::string g0 = "games[0] (kv3): ";
    // After a homes fault the tolerant read has no homes and reports that none were given, yet the
    // game next to them is still read.
    const auto no_homes = [](const Catalog& c) {
        EXPECT_TRUE(c.homes.empty());
        EXPECT_FALSE(c.homes_given);
        EXPECT_EQ(c.games.size(), 1u);  // the rest is read all the same
    };
    // Used where a second game is dropped or a strict-only fault is ignored.
    const auto one_game = [](const Catalog& c) { EXPECT_EQ(c.games.size(), 1u); };
    // Used where the only game is dropped.
    const auto no_game = [](const Catalog& c) { EXPECT_TRUE(c.games.empty()); };
    // The document followed by two spaces and an x. Spaces are skipped, so the refusal names the
    // byte of the x, which is trailing.size() - 1.
    const std::string trailing = document() + "  x";
    // Plain entries first; the game, files and sources faults are appended below in loops.
    std::vector<Case> list = {
        reads("the least document", R"({"catalog": 1, "families": [], "games": []})",
              [](const Catalog& c) {
                  // With only the three required members, format is 1 and a missing revision reads
                  // as 0.
                  EXPECT_EQ(c.format, 1);
                  // A revision that is left out reads as 0, not as a refusal.
                  EXPECT_EQ(c.revision, 0);
                  EXPECT_TRUE(c.homes.empty());
                  EXPECT_FALSE(c.homes_given);
                  // No counts member leaves counts as an empty text.
                  EXPECT_TRUE(c.games.empty() && c.families.empty() && c.counts.empty());
              }),
        reads("a whole game", document(),
              [](const Catalog& c) {
                  // ASSERT stops this check before the element reads below if the game was
                  // dropped.
                  ASSERT_EQ(c.games.size(), 1u);
                  const CatalogGame& g = c.games[0];
                  EXPECT_EQ(c.revision, 3);
                  // The state "released" is held as the number 1.
                  EXPECT_EQ(g.state, 1);
                  EXPECT_EQ(g.repo, "kv3-repo");
                  // Index 2 of assets is the linux entry: the platforms are held as windows, mac,
                  // linux, in that order.
                  EXPECT_EQ(g.assets[2], "g-{tag}-x86_64.AppImage");
                  // Index 0 of files is the windows name. The placeholders stay unexpanded.
                  EXPECT_EQ(g.files[0], "G-v{version}-win64.zip");
                  // windows_setup is read from the files object but held in its own field.
                  EXPECT_EQ(g.windows_setup, "G-Setup-v{version}.exe");
                  // The fixture gives no panel_before_release member, and this still reads as
                  // true.
                  EXPECT_TRUE(g.panel_before_release);
                  ASSERT_EQ(g.original.size(), 1u);
                  // size keeps the byte count from the source, 1024.
                  EXPECT_EQ(g.original[0].size, 1024u);
                  EXPECT_EQ(g.original[0].name, "Korvath 3 (demo), v1.zip");
                  ASSERT_EQ(g.compact.size(), 1u);
                  // game_min is read from the compact list. The fixture sets it on the compact
                  // source only.
                  EXPECT_EQ(g.compact[0].game_min, "1.7.0");
              }),

        reads("an owner in the repo, read as it stands (the checks judge it)",
              document({}, "[" + game("kv3", {{"repo", quoted("someone/kv3")}}) + "]"),
              [](const Catalog& c) {
                  // The reader keeps the repo text as given, even with an owner part.
                  ASSERT_EQ(c.games.size(), 1u);
                  // No fault is raised at read time for the slash.
                  EXPECT_EQ(c.games[0].repo, "someone/kv3");
              }),

        // The document as a whole.
        refused("not JSON", "{\"catalog\": 1,", "a key expected at byte 14"),
        refused("trailing text", trailing,
                "text after the value at byte " + std::to_string(trailing.size() - 1)),
        refused("not an object", "[]", "not a catalog (an object)"),
        refused("no catalog number", document({{"catalog", quoted("1")}}), "the catalog: no catalog number"),
        refused("catalog 0", document({{"catalog", "0"}}), "the catalog: catalog is not a version"),
        refused("catalog 2", document({{"catalog", "2"}}),
                "the catalog: a newer catalog format (2) than this launcher reads (1)"),
        refused("a string revision", document({{"revision", quoted("16")}}), "the catalog: revision is not a number"),
        refused("no families", document({{"families", ""}}), "the catalog: no families list"),
        refused("games not a list", document({{"games", "{}"}}), "the catalog: no games list"),

        // Numbers: the leading whole number, held to the int's range.
        reads("twenty digits", document({{"revision", "12345678901234567890"}},
                                        "[" + game("kv3", {{"order", "-12345678901234567890"}}) + "]"),
              [](const Catalog& c) {
                  // Twenty digits exceed int, so the revision saturates at INT_MAX and the
                  // negative order at INT_MIN, instead of wrapping or being refused.
                  EXPECT_EQ(c.revision, INT_MAX);
                  ASSERT_EQ(c.games.size(), 1u);
                  EXPECT_EQ(c.games[0].order, INT_MIN);
              }),
        reads("a fraction and an exponent", document({{"revision", "16.9"}},
                                                     "[" + game("kv3", {{"order", "2e3"}}) + "]"),
              [](const Catalog& c) {
                  // Only the leading whole number counts: 16.9 reads as 16, and 2e3 reads as 2
                  // because the exponent is ignored.
                  ASSERT_EQ(c.games.size(), 1u);
                  EXPECT_EQ(c.revision, 16);
                  EXPECT_EQ(c.games[0].order, 2);
              }),

        // Homes.
        reads("four homes, sorted, one without {count}",
              document({{"homes", list_of({home(0, 4), home(1, 2), home(2, 2), home(3, 1)})}}),
              [](const Catalog& c) {
                  // The orders are h0=4, h1=2, h2=2 and h3=1. A stable sort gives h3, h1, h2, h0.
                  // No home has {count}, and they are accepted anyway.
                  ASSERT_EQ(c.homes.size(), 4u);
                  // homes_given records that the document had its own homes list.
                  EXPECT_TRUE(c.homes_given);
                  EXPECT_EQ(c.homes[0].key, "h3");
                  // h1 came before h2 in the document, and both have order 2, so that order is
                  // kept.
                  EXPECT_EQ(c.homes[1].key, "h1");  // ties keep their order
                  EXPECT_EQ(c.homes[2].key, "h2");
                  EXPECT_EQ(c.homes[3].key, "h0");
              }),
        left_out("five homes", document({{"homes", list_of({home(0, 1), home(1, 2), home(2, 3), home(3, 4), home(4, 5)})}}),
                 "homes lists more than 4", homes_kept, no_homes),
        left_out("no home", document({{"homes", "[]"}}), "homes lists none (nothing could be asked)", homes_kept, no_homes),
        left_out("homes not a list", document({{"homes", "{}"}}), "homes is not a list", homes_kept, no_homes),
        left_out("a home not an entry", document({{"homes", "[1]"}}), "homes[0]: not an entry", homes_kept, no_homes),
        left_out("a home without order", document({{"homes", R"([{"key": "h", "releases": "https://h.example/{repo}"}])"}}),
                 "homes[0]: no order number", homes_kept, no_homes),
        left_out("{repo} twice",
                 document({{"homes", R"([{"key": "h", "releases": "https://h.example/{repo}/{repo}", "order": 1}])"}}),
                 "homes[0]: https://h.example/{repo}/{repo} is not https:// and a plain host with {repo} once",
                 homes_kept, no_homes),
        left_out("no {repo}", document({{"homes", R"([{"key": "h", "releases": "https://h.example/x", "order": 1}])"}}),
                 "homes[0]: https://h.example/x is not https:// and a plain host with {repo} once", homes_kept, no_homes),
        left_out("a port", document({{"homes", R"([{"key": "h", "releases": "https://h.example:8443/{repo}", "order": 1}])"}}),
                 "homes[0]: https://h.example:8443/{repo} is not https:// and a plain host with {repo} once", homes_kept,
                 no_homes),
        left_out("a user part",
                 document({{"homes", R"([{"key": "h", "releases": "https://me@h.example/{repo}", "order": 1}])"}}),
                 "homes[0]: https://me@h.example/{repo} is not https:// and a plain host with {repo} once", homes_kept,
                 no_homes),
        left_out("a home's key twice",
                 document({{"homes", list_of({home(0, 1), R"({"key": "h0", "releases": "https://o.example/{repo}", "order": 2})"})}}),
                 "homes[1]: the home https://o.example/{repo} twice", homes_kept, no_homes),
        left_out("a home's address twice",
                 document({{"homes", list_of({home(0, 1), R"({"key": "o", "releases": "https://h0.example/repos/{repo}/releases", "order": 2})"})}}),
                 "homes[1]: the home https://h0.example/repos/{repo}/releases twice", homes_kept, no_homes),
        reads("a local home for a test", document({{"homes", R"([{"key": "h", "releases": "file:///srv/{repo}.json", "order": 1}])"}}),
              [](const Catalog& c) { EXPECT_TRUE(c.homes_given); }, Env::sources_file),

        // The three lists and the counts.
        reads("six catalog sources, no keys", document({{"catalog_sources", addresses(6)}, {"next_keys", "[]"}}),
              [](const Catalog& c) {
                  // Six sources is the limit and is accepted. An empty next_keys list is also
                  // accepted.
                  EXPECT_EQ(c.catalog_sources.size(), 6u);
                  // An empty list reads as empty, with no warning.
                  EXPECT_TRUE(c.next_keys.empty());
              }),
        left_out("seven catalog sources", document({{"catalog_sources", addresses(7)}}),
                 "catalog_sources is not a list of at most 6", piece,
                 [](const Catalog& c) { EXPECT_TRUE(c.catalog_sources.empty()); }),
        left_out("a catalog source twice",
                 document({{"catalog_sources", R"(["https://c.example/a", "https://c.example/a"])"}}),
                 "catalog_sources[1]: https://c.example/a is not an https:// address or is there twice", piece),
        left_out("a catalog source not a text", document({{"catalog_sources", "[16]"}}),
                 "catalog_sources[0]: 16 is not an https:// address or is there twice", piece),
        left_out("a catalog source with ..", document({{"catalog_sources", R"(["https://c.example/a/../b"])"}}),
                 "catalog_sources[0]: https://c.example/a/../b is not an https:// address or is there twice", piece),
        left_out("file:/// without a test variable", document({{"catalog_sources", R"(["file:///srv/games.json"])"}}),
                 "catalog_sources[0]: file:///srv/games.json is not an https:// address or is there twice", piece),
        reads("file:/// with the games variable", document({{"catalog_sources", R"(["file:///srv/games.json"])"}}),
              [](const Catalog& c) { EXPECT_EQ(c.catalog_sources.size(), 1u); }, Env::games_api),
        reads("file:/// with the sources variable", document({{"catalog_sources", R"(["file:///srv/games.json"])"}}),
              [](const Catalog& c) { EXPECT_EQ(c.catalog_sources.size(), 1u); }, Env::sources_file),
        left_out("file:/// with ..", document({{"catalog_sources", R"(["file:///srv/../games.json"])"}}),
                 "catalog_sources[0]: file:///srv/../games.json is not an https:// address or is there twice", piece,
                 nullptr, Env::games_api),
        reads("four next keys, eight revoked, upper case lowered",
              document({{"next_keys", keys(3).substr(0, keys(3).size() - 1) + ", \"" + std::string(64, 'C') + "\"]"},
                        {"revoked_keys", keys(8)}}),
              [](const Catalog& c) {
                  // The closing bracket of keys(3) is cut off and a fourth key of 64 'C's is
                  // added. The upper-case key is stored lowered to 64 'c's.
                  ASSERT_EQ(c.next_keys.size(), 4u);
                  // The lowering is also why 'A's and 'a's count as the same key in the duplicate
                  // case above.
                  EXPECT_EQ(c.next_keys[3], std::string(64, 'c'));
                  // Eight revoked keys is the limit, and it reads.
                  EXPECT_EQ(c.revoked_keys.size(), 8u);
              }),
        left_out("five next keys", document({{"next_keys", keys(5)}}), "next_keys is not a list of at most 4", piece),
        left_out("nine revoked keys", document({{"revoked_keys", keys(9)}}), "revoked_keys is not a list of at most 8",
                 piece),
        left_out("a key twice, once upper case",
                 document({{"next_keys", list_of({quoted(key_a), quoted(std::string(64, 'A'))})}}),
                 "next_keys[1]: " + std::string(64, 'A') + " is not a key (64 hex digits) or is there twice", piece,
                 [](const Catalog& c) { EXPECT_TRUE(c.next_keys.empty()); }),
        left_out("a short key", document({{"revoked_keys", list_of({quoted(key_b), quoted("abc")})}}),
                 "revoked_keys[1]: abc is not a key (64 hex digits) or is there twice", piece),
        reads("the counts", document({{"counts", quoted("https://count.example/c?g=1")}}),
              [](const Catalog& c) { EXPECT_EQ(c.counts, "https://count.example/c?g=1"); }),
        left_out("plain http counts", document({{"counts", quoted("http://count.example/c")}}),
                 "counts: http://count.example/c is not an https:// address", piece,
                 [](const Catalog& c) { EXPECT_TRUE(c.counts.empty()); }),

        // Families.
        left_out("a family twice",
                 document({{"families", R"([{"key": "kv3", "name": "A", "order": 1}, {"key": "kv3", "name": "B", "order": 2}])"}}),
                 "families[1]: the family kv3 twice", "", [](const Catalog& c) { EXPECT_EQ(c.families.size(), 1u); }),
        left_out("a family not an entry", document({{"families", R"([1, {"key": "kv3", "name": "K", "order": 1}])"}}),
                 "families[0]: not an entry", ""),
        left_out("a family without a name", document({{"families", R"([{"key": "kv3", "order": 1}])"}}),
                 "families[0]: no name", ""),
    };

    // Games: each fault leaves the game out.
    const std::pair<cattest::Members, std::string> game_faults[] = {
        {{{"family", ""}}, "no family"},
        {{{"order", quoted("1")}}, "no order number"},
        {{{"state", quoted("gone")}}, "state gone is none of coming_soon, released, removed"},
        {{{"badge", quoted("")}}, "badge is not a text"},
        {{{"card", "7"}}, "card is not a text"},
        {{{"min_launcher", ""}}, "no min_launcher"},
        {{{"assets", ""}}, "no assets"},
        {{{"assets", "[]"}}, "no assets"},
        {{{"needs", quoted("kv1")}}, "needs is not a list"},
        {{{"needs", R"(["kv3", ""])"}}, "needs holds a non-key"},
        {{{"panel_before_release", quoted("no")}}, "panel_before_release is not true or false"},
    };
    // Each fault drops the whole game. The warning has no suffix, and the lone game is gone in the
    // tolerant result.
    for (const auto& [changes, message] : game_faults) {
        list.push_back(left_out("a game's fault", document({}, "[" + game("kv3", changes) + "]"), g0 + message, "",
                                no_game));
    }
    // A non-object in the games list is dropped on its own, with its index in the message.
    list.push_back(left_out("a game not an entry", document({}, "[1]"), "games[0]: not an entry", "", no_game));
    // An empty key member is left out by the fixture, so the game has no key. Its message carries
    // only the index, because there is no key to name.
    list.push_back(left_out("a game without a key", document({}, "[" + game("kv3", {{"key", ""}}) + "]"),
                            "games[0]: no key", "", no_game));
    // Every asset needs {tag}. This message puts " assets: " after the key, and the windows asset
    // "a.zip" is the one named.
    list.push_back(left_out("an asset without {tag}",
                            document({}, "[" + game("kv3", {{"assets", R"({"windows": "a.zip", "mac": "{tag}", "linux": "{tag}"})"}}) + "]"),
                            "games[0] (kv3) assets: windows has no {tag}", "", no_game));
    // The second kv3 is dropped and the first is kept. The message names index 1.
    list.push_back(left_out("the key twice", document({}, "[" + game("kv3") + ", " + game("kv3") + "]"),
                            "games[1] (kv3): the key twice", "", one_game));
    // An empty heading_badge is read, while an empty badge is a fault.
    list.push_back(reads("an empty heading badge", document({}, "[" + game("kv3", {{"heading_badge", quoted("")}}) + "]"),
                         one_game));

    // Strict only: families and needs must be listed.
    list.push_back(Case{"a game of an unlisted family", document({}, "[" + game("kv3", {{"family", quoted("zz")}}) + "]"),
                        g0 + "its family zz is not listed", "", {}, one_game});
    // Strict reads refuse a need that names no listed game. The message names the game by key,
    // without an index. Tolerant reads keep both games and add no warning.
    list.push_back(Case{"a need that names no listed game",
                        document({}, "[" + game("kv3") + ", " + game("kv1", {{"needs", R"(["kv3", "zz"])"}}) + "]"),
                        "games (kv1): it needs zz, which is not listed", "", {},
                        [](const Catalog& c) { EXPECT_EQ(c.games.size(), 2u); }});

    // Files: a fault of its own, the game kept without them.
    const auto no_files = [](const Catalog& c) {
        // The game is kept with its files cleared.
        ASSERT_EQ(c.games.size(), 1u);
        // All three platform names are empty after a files fault.
        EXPECT_EQ(c.games[0].files, (std::array<std::string, 3>{}));
        // windows_setup is cleared along with the three platform names.
        EXPECT_TRUE(c.games[0].windows_setup.empty());
    };
    // Each object breaks one rule: a platform is missing, files is not an object, a name has a
    // path, drive or backslash, a name has a control character, a name has no placeholder, a name
    // has a double dot, or a value is not a text.
    const std::pair<std::string, std::string> file_faults[] = {
        {R"({"windows": "a-{tag}.zip", "mac": "a-{tag}.dmg"})", "files has no linux"},
        {"[]", "files is not an object"},
        {R"({"windows": "sub/{tag}.zip", "mac": "a-{tag}", "linux": "a-{tag}"})", "files windows is not a file name with {version} or {tag}"},
        {R"({"windows": "a-{tag}", "mac": "c:{tag}.dmg", "linux": "a-{tag}"})", "files mac is not a file name with {version} or {tag}"},
        {R"({"windows": "a-{tag}", "mac": "a-{tag}", "linux": "a\\{tag}"})", "files linux is not a file name with {version} or {tag}"},
        {R"({"windows": "a-{tag}", "mac": "a-{tag}", "linux": "a-{tag}", "windows_setup": "a\u0001{version}.exe"})",
         "files windows_setup is not a file name with {version} or {tag}"},
        {R"({"windows": "a-{tag}", "mac": "a-{tag}", "linux": "a-v1.zip"})", "files linux is not a file name with {version} or {tag}"},
        {R"({"windows": "a-{tag}", "mac": "a-{tag}", "linux": "a..{tag}"})", "files linux is not a file name with {version} or {tag}"},
        {R"({"windows": "a-{tag}", "mac": 1, "linux": "a-{tag}"})", "files mac is not a file name with {version} or {tag}"},
    };
    // Every files fault keeps the game, so the suffix is `part` and the check is no_files.
    for (const auto& [files, problem] : file_faults) {
        list.push_back(left_out("a files fault", document({}, "[" + game("kv3", {{"files", files}}) + "]"), g0 + problem,
                                part, no_files));
    }
    list.push_back(reads("file names of 128 bytes, beyond ASCII, no setup",
                         document({}, "[" + game("kv3", {{"files", R"({"windows": "Game-{version}.zip", "mac": "Sp\u00e9l-{tag}.dmg", "linux": ")" +
                                                                        std::string(123, 'x') + R"({tag}"})"}}) + "]"),
                         [](const Catalog& c) {
                             ASSERT_EQ(c.games.size(), 1u);
                             // The stored name holds the decoded UTF-8 bytes, not the escape text.
                             EXPECT_EQ(c.games[0].files[1], "Sp\xc3\xa9l-{tag}.dmg");
                             // 128 bytes is accepted here; the next case shows 129 refused.
                             EXPECT_EQ(c.games[0].files[2].size(), 128u);
                             EXPECT_TRUE(c.games[0].windows_setup.empty());
                         }));
    // 124 'x's plus "{tag}" make 129 bytes, one over the 128 above, so the files are dropped.
    list.push_back(left_out("a file name of 129 bytes",
                            document({}, "[" + game("kv3", {{"files", R"({"windows": "a-{tag}", "mac": "a-{tag}", "linux": ")" +
                                                                          std::string(124, 'x') + R"({tag}"})"}}) + "]"),
                            g0 + "files linux is not a file name with {version} or {tag}", part, no_files));

    // Sources of the original files: a fault of its own, the game kept
    // without that list.
    const auto no_originals = [](const Catalog& c) {
        // A fault in the original list drops only that list. The compact list, with its one
        // source, stays.
        ASSERT_EQ(c.games.size(), 1u);
        EXPECT_TRUE(c.games[0].original.empty());
        EXPECT_EQ(c.games[0].compact.size(), 1u);
    };
    // A size must be a positive, unquoted whole number: 0, 1.5, -5, "5" and the thirteen-digit
    // 1234567890123 are refused. A fault in the second source names index 1. A name of 121 bytes
    // is refused.
    const std::pair<std::string, std::string> original_faults[] = {
        {"[]", "its original is not a list of sources"},
        {"{}", "its original is not a list of sources"},
        {list_of({source(), source(), source(), source(), source()}), "its original lists more than 4"},
        {"[7]", "its original[0]: not an entry"},
        {"[" + source({{"url", ""}}) + "]", "its original[0]: no url"},
        {"[" + source({{"note", "1"}}) + "]", "its original[0]: note is not a text"},
        {"[" + source({{"size", "0"}}) + "]", "its original[0]: no size in bytes"},
        {"[" + source({{"size", "1.5"}}) + "]", "its original[0]: no size in bytes"},
        {"[" + source({{"size", "1234567890123"}}) + "]", "its original[0]: no size in bytes"},
        {"[" + source({{"size", "-5"}}) + "]", "its original[0]: no size in bytes"},
        {"[" + source({{"size", quoted("5")}}) + "]", "its original[0]: no size in bytes"},
        {"[" + source() + ", " + source({{"url", quoted("http://files.example.org/a.zip")}}) + "]",
         "its original[1]: http://files.example.org/a.zip is not an https:// address"},
        {"[" + source({{"url", quoted("file:///srv/a.zip")}}) + "]",
         "its original[0]: file:///srv/a.zip is not an https:// address"},
        {"[" + source({{"sha256", quoted("abc")}}) + "]", "its original[0]: its sha256 is not 64 hex digits"},
        {"[" + source({{"name", quoted("../a.zip")}}) + "]", "its original[0]: its name ../a.zip is not a plain file name"},
        {"[" + source({{"name", quoted(" a.zip")}}) + "]", "its original[0]: its name  a.zip is not a plain file name"},
        {"[" + source({{"name", quoted("a/b.zip")}}) + "]", "its original[0]: its name a/b.zip is not a plain file name"},
        {"[" + source({{"name", quoted(std::string(121, 'n'))}}) + "]",
         "its original[0]: its name " + std::string(121, 'n') + " is not a plain file name"},
    };
    // Each entry replaces the original list of the single game. The expected warning uses the game
    // prefix and the `part` suffix.
    for (const auto& [original, problem] : original_faults) {
        list.push_back(left_out("an original fault", document({}, "[" + game("kv3", {{"original", original}}) + "]"),
                                g0 + problem, part, no_originals));
    }
    // file:/// sources honour the games variable only.
    list.push_back(left_out("file:/// source with the sources variable",
                            document({}, "[" + game("kv3", {{"original", "[" + source({{"url", quoted("file:///srv/a.zip")}}) + "]"}}) + "]"),
                            g0 + "its original[0]: file:///srv/a.zip is not an https:// address", part, no_originals,
                            Env::sources_file));
    list.push_back(reads("file:/// source with the games variable, upper-case sum, twelve-digit size",
                         document({}, "[" + game("kv3", {{"original", "[" + source({{"url", quoted("file:///srv/a.zip")},
                                                                                     {"sha256", quoted(std::string(64, 'F'))},
                                                                                     {"size", "999999999999"}}) + "]"}}) + "]"),
                         [](const Catalog& c) {
                             ASSERT_EQ(c.games.size(), 1u);
                             // The lowering means sums compare alike whatever case the document
                             // used.
                             EXPECT_EQ(c.games[0].original[0].sha256, std::string(64, 'f'));
                             // A twelve-digit size is read in full, above the range of a 32-bit
                             // int.
                             EXPECT_EQ(c.games[0].original[0].size, 999999999999u);
                         },
                         Env::games_api));
    // Each text fails the dotted-version test in a compact source: trailing dot, leading v,
    // leading dot, double dot or empty. The compact list is dropped and the original list stays.
    for (const char* bad : {"1.7.", "v1.7", ".7", "1..7", ""}) {
        list.push_back(left_out("a compact game_min",
                                document({}, "[" + game("kv3", {{"compact", "[" + source({{"game_min", quoted(bad)}}) + "]"}}) + "]"),
                                g0 + "its compact[0]: its game_min " + bad + " is not a dotted version (\"1.7.0\")", part,
                                [](const Catalog& c) {
                                    // The game itself is kept.
                                    ASSERT_EQ(c.games.size(), 1u);
                                    // The whole compact list is dropped, not just the bad source.
                                    EXPECT_TRUE(c.games[0].compact.empty());
                                    // The original list is untouched by a fault in the compact
                                    // list.
                                    EXPECT_EQ(c.games[0].original.size(), 1u);
                                }));
    }
    // game_min is read only in compact: "v1.7" in an original is ignored and no fault is raised,
    // while "1.7" in compact is accepted. A compact source without game_min reads as empty.
    list.push_back(reads("game_min 1.7 in compact; an original's game_min not read",
                         document({}, "[" + game("kv3", {{"original", "[" + source({{"game_min", quoted("v1.7")}}) + "]"},
                                                         {"compact", "[" + source({{"game_min", quoted("1.7")}}) + ", " + source() + "]"}}) + "]"),
                         [](const Catalog& c) {
                             ASSERT_EQ(c.games.size(), 1u);
                             // The original's game_min is never read, so the ignored "v1.7" leaves
                             // it empty.
                             EXPECT_TRUE(c.games[0].original[0].game_min.empty());
                             EXPECT_EQ(c.games[0].compact[0].game_min, "1.7");
                             // A compact source without game_min is accepted and reads as empty.
                             EXPECT_TRUE(c.games[0].compact[1].game_min.empty());
                         }));
    // The table is rebuilt on each call, because the lambdas and texts are local.
    return list;
}

// Runs every case in strict mode and then in tolerant mode.
TEST(ReadCatalog, EveryFaultInBothModes)
{
    for (const Case& c : cases()) {
        // Names the case in every failure message, because all cases share one test.
        SCOPED_TRACE(c.what);
        // KV3_GAMES_API is set to "x" only for games_api cases and cleared for the rest.
        kv3test::EnvVar games("KV3_GAMES_API", c.env == Env::games_api ? std::optional<std::string>("x") : std::nullopt);
        // KV3_SOURCES_FILE is set to an empty text for sources_file cases. Being set is enough,
        // even with no value.
        kv3test::EnvVar sources("KV3_SOURCES_FILE",
                                c.env == Env::sources_file ? std::optional<std::string>("") : std::nullopt);

        // A fresh Catalog for each mode, so the strict result cannot leak into the tolerant one.
        Catalog strict;
        // error starts as "stale", so the test shows that read_catalog overwrites it: with "" on
        // success and with the message on refusal.
        std::string error = "stale";
        // A call with no warnings list is the strict read. It returns true exactly when no error
        // is expected.
        EXPECT_EQ(read_catalog(c.text, strict, error), c.strict_error.empty());
        EXPECT_EQ(error, c.strict_error);
        // A refused read is not checked.
        if (c.strict_error.empty() && c.check) {
            c.check(strict);
        }

        // A fresh Catalog here too; ARefusedReadStartsFromAnEmptyCatalog covers reuse of one
        // Catalog.
        Catalog tolerant;
        // The list already holds "kept", so the tolerant read must append its warnings and not
        // clear the list.
        std::vector<std::string> warnings = {"kept"};
        // error still holds the strict result, so the tolerant read must overwrite it as well.
        EXPECT_EQ(read_catalog(c.text, tolerant, error, &warnings), c.tolerant_error.empty());
        EXPECT_EQ(error, c.tolerant_error);
        if (c.tolerant_error.empty()) {
            // Expected list: the kept entry, then the case's own warnings in order.
            std::vector<std::string> expected = {"kept"};
            expected.insert(expected.end(), c.warnings.begin(), c.warnings.end());
            // Order matters: warnings must come in the order the document lists its pieces.
            EXPECT_EQ(warnings, expected);
            if (c.check) {
                // The tolerant result is checked only when that mode read the document.
                c.check(tolerant);
            }
        }
    }
}

// A read that succeeded and then a refused read on the same Catalog: the refused read leaves no
// games and no counts behind.
TEST(ReadCatalog, ARefusedReadStartsFromAnEmptyCatalog)
{
    Catalog catalog;
    std::string error;
    // counts is set so that the refused read below has a non-empty field to clear.
    ASSERT_TRUE(read_catalog(document({{"counts", quoted("https://count.example/c")}}), catalog, error));
    // "{}" has no catalog number, so the read is refused.
    EXPECT_FALSE(read_catalog("{}", catalog, error));
    EXPECT_TRUE(catalog.games.empty());
    EXPECT_TRUE(catalog.counts.empty());
}

// Orders: families b=2, kv3=1, c=2, which sort to kv3, b, c; games g1=5, g2=-1, g3=5, g4=0, which
// sort to g2, g4, g1, g3. Equal orders keep their document order in both modes.
TEST(ReadCatalog, GamesAndFamiliesSortByOrderTiesKeepTheirPlace)
{
    // Every game's family is kv3, which is listed, so the strict read passes.
    const std::string families =
        R"([{"key": "b", "name": "B", "order": 2}, {"key": "kv3", "name": "K", "order": 1}, {"key": "c", "name": "C", "order": 2}])";
    const std::string games = list_of({game("g1", {{"order", "5"}}), game("g2", {{"order", "-1"}}),
                                       game("g3", {{"order", "5"}}), game("g4", {{"order", "0"}})});
    // A null warnings pointer selects the strict read; a non-null one selects the tolerant read.
    for (const bool tolerant : {false, true}) {
        Catalog catalog;
        std::string error;
        std::vector<std::string> warnings;
        // The error text is streamed so a failed ASSERT shows why the read was refused.
        ASSERT_TRUE(read_catalog(document({{"families", families}}, games), catalog, error, tolerant ? &warnings : nullptr))
            << error;
        // Game keys and then family keys go into one list, so one comparison covers both sorts.
        std::vector<std::string> order;
        for (const CatalogGame& g : catalog.games) {
            order.push_back(g.key);
        }
        for (const Family& f : catalog.families) {
            order.push_back(f.key);
        }
        // Negative and zero orders sort before positive ones, and g1 stays before g3 because they
        // tie at 5.
        EXPECT_EQ(order, (std::vector<std::string>{"g2", "g4", "g1", "g3", "kv3", "b", "c"}));
    }
}

// Many games: each needs the one before, and the last repeats a key from
// the middle. Every need is found, and only the repeat is a key twice.
TEST(ReadCatalog, KeysAmongManyGames)
{
    // Game g<i> needs g<i-1>, which comes before it in the list.
    std::vector<std::string> games;
    // Sixty games give the look-ups many keys to search.
    for (int i = 0; i < 60; ++i) {
        // g0 needs nothing, so every need names a listed game.
        const cattest::Members needs = {{"needs", i == 0 ? "[]" : list_of({quoted("g" + std::to_string(i - 1))})}};
        games.push_back(game("g" + std::to_string(i), needs));
    }
    // One Catalog is reused by the reads below.
    Catalog catalog;
    std::string error;
    // All 59 needs are found, so the strict read passes.
    ASSERT_TRUE(read_catalog(document({}, list_of(games)), catalog, error)) << error;
    // All sixty games are kept.
    EXPECT_EQ(catalog.games.size(), 60u);

    // The repeat of g17 becomes games[60], the last entry.
    games.push_back(game("g17"));
    std::vector<std::string> warnings;
    // Strict mode refuses at the repeat, naming its index and key.
    EXPECT_FALSE(read_catalog(document({}, list_of(games)), catalog, error));
    // The message names the repeat's index and key.
    EXPECT_EQ(error, "games[60] (g17): the key twice");
    // Tolerant mode drops only the repeat. The sixty games and their needs still read.
    ASSERT_TRUE(read_catalog(document({}, list_of(games)), catalog, error, &warnings)) << error;
    // The repeat is the only game dropped.
    EXPECT_EQ(catalog.games.size(), 60u);
    // One warning, naming only the repeat.
    EXPECT_EQ(warnings, std::vector<std::string>{"games[60] (g17): the key twice"});
}

// Exercises the text helpers directly, apart from any document.
TEST(CatalogNames, TextTests)
{
    // Accepted: digits, a dot, digits; a leading lower-case v; letters after the last number.
    for (const char* yes : {"1.2", "v10.0.3", "2.5rc", "0.0"}) {
        EXPECT_TRUE(is_dotted_version(yes)) << yes;
    }
    // Refused: no dot, a missing number on either side of a dot, a letter in place of a number,
    // empty, and upper-case V.
    for (const char* no : {"1", ".5", "v.1", "1.", "1.x", "", "v", "V1.2"}) {
        EXPECT_FALSE(is_dotted_version(no)) << no;
    }

    // The second argument lists the characters allowed besides letters and digits. A dot is
    // accepted only when it is in that list.
    EXPECT_TRUE(is_plain_name("kv3-v1.0_x", "_-."));
    // 96 bytes is accepted and 97 is refused, even with no extra characters allowed.
    EXPECT_TRUE(is_plain_name(std::string(96, 'a'), ""));
    // Braces pass only when listed, which is how placeholders like {tag} get through.
    EXPECT_TRUE(is_plain_name("g-{tag}.zip", "_-.{}"));
    // Empty, a double dot, a slash, a space, a backslash and non-ASCII bytes are refused, even
    // with the dot allowed.
    for (const char* no : {"", "a..b", "a/b", "a b", "a\\b", "caf\xc3\xa9"}) {
        EXPECT_FALSE(is_plain_name(no, "_-.")) << no;
    }
    // One byte past the 96 accepted above.
    EXPECT_FALSE(is_plain_name(std::string(97, 'a'), ""));
    // A dot is refused when it is not in the allowed list.
    EXPECT_FALSE(is_plain_name("a.b", "_-"));

    // Art names need a lower-case .png ending after a non-empty stem of plain characters.
    for (const char* yes : {"a.png", "badge_kv3.png", "x-y.z.png"}) {
        EXPECT_TRUE(is_art_name(yes)) << yes;
    }
    // A 60-byte stem is accepted and a 61-byte one is refused. An upper-case ending, a path, a
    // double dot, a second extension or a space is also refused.
    EXPECT_TRUE(is_art_name(std::string(60, 'a') + ".png"));
    for (const char* no : {".png", "badge.PNG", "x/badge.png", "a..png", "badge.png.gif", "a b.png"}) {
        EXPECT_FALSE(is_art_name(no)) << no;
    }
    EXPECT_FALSE(is_art_name(std::string(61, 'a') + ".png"));

    kv3test::EnvVar games("KV3_GAMES_API", std::nullopt);
    kv3test::EnvVar sources("KV3_SOURCES_FILE", std::nullopt);
    // Placeholders and a query are accepted in a catalog address.
    EXPECT_TRUE(is_catalog_address("https://a.example/x/{repo}?n={count}"));
    // An explicit port is refused, even 443.
    EXPECT_FALSE(is_catalog_address("https://a.example:443/x"));
    EXPECT_FALSE(is_catalog_address("file:///srv/x"));
    kv3test::EnvVar set("KV3_GAMES_API", "");
    // Accepted now that the games variable is set.
    EXPECT_TRUE(is_catalog_address("file:///srv/x"));
    // Still refused with the variable set: a parent step.
    EXPECT_FALSE(is_catalog_address("file:///srv/../x"));
    EXPECT_FALSE(is_catalog_address("file://host/srv/x"));
}

// FieldReader keeps the first fault in error and ignores later ones, and leading_whole_number
// saturates at the int limits.
TEST(FieldReader, FirstFaultStaysAndNumbersSaturate)
{
    JsonValue value;
    std::string error;
    // read_json parses the text into a JsonValue tree for the reader to walk.
    ASSERT_TRUE(read_json(R"({"a": "", "n": 7, "s": "t"})", value, error));
    // The second argument prefixes every message, as in "games[0]: a is not a text".
    FieldReader reader{&value, "games[0]", &error};
    std::string text = "unchanged";
    // An absent member is not a fault, and the output keeps its old value.
    EXPECT_TRUE(reader.read_text("missing", text, false));
    EXPECT_EQ(text, "unchanged");
    // With false, an empty text is accepted and read as "".
    EXPECT_TRUE(reader.read_text("a", text, false));
    EXPECT_EQ(text, "");
    // With true, an empty text is a fault.
    EXPECT_FALSE(reader.read_text("a", text, true));
    // A number where a text is expected is a fault.
    EXPECT_FALSE(reader.read_text("n", text, false));
    int number = 0;
    // A text where a number is expected is a fault.
    EXPECT_FALSE(reader.read_number("s", number));
    // Three faults were raised, and only the first message is kept.
    EXPECT_EQ(error, "games[0]: a is not a text");

    // Truncation goes toward zero (-2.5 gives -2). An exponent is ignored (1e3 gives 1). Leading
    // zeros are read (007 gives 7). A lone sign or empty text gives 0. Values past the int range
    // clamp to INT_MAX or INT_MIN.
    const std::pair<const char*, int> numbers[] = {
        {"16", 16},          {"-2.5", -2},          {"1e3", 1},   {"007", 7}, {"-", 0}, {"", 0},
        {"2147483647", INT_MAX}, {"2147483648", INT_MAX}, {"-2147483649", INT_MIN}, {"99999999999999999999.5", INT_MAX},
    };
    for (const auto& [number_text, expected] : numbers) {
        // The text is printed on failure so the failing entry is named.
        EXPECT_EQ(leading_whole_number(number_text), expected) << number_text;
    }
}

// find() goes on from the last member it found; whatever the order of the
// look-ups and however keys repeat or share a bit of the mask, it must give
// what a walk from the start gives: the first member of the name.
TEST(FieldReader, FindGivesTheFirstMemberOfTheNameInAnyOrder)
{
    // Names that share letters or prefixes, plus the empty name. Another 40 names have zero to two
    // trailing x's.
    std::vector<std::string> names = {"key", "name", "order", "state", "a", "ab", "ba", "abc", "cab", "zz", ""};
    for (int n = 0; n < 40; ++n) {
        names.push_back("k" + std::to_string(n) + "_" + std::string(static_cast<std::size_t>(n % 3), 'x'));
    }
    // A fixed-seed linear congruential generator, so every run builds the same objects. The shift
    // drops the low bits, which repeat quickly.
    unsigned seed = 12345;
    const auto next_random = [&seed](std::size_t below) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::size_t>((seed >> 8) % below);
    };
    // Each round builds an object with 0 to 49 members. Keys are drawn at random, so repeats are
    // common.
    for (int round = 0; round < 400; ++round) {
        JsonValue object;
        object.kind = JsonValue::object;
        // A count of zero tests find on an empty object.
        const std::size_t count = next_random(50);
        for (std::size_t i = 0; i < count; ++i) {
            JsonMember member;
            member.key = names[next_random(names.size())];
            member.value.kind = JsonValue::number;
            // Each value's text is its index, so members with equal keys are still distinct
            // objects.
            member.value.text = std::to_string(i);
            object.members.push_back(std::move(member));
        }
        // No error target: find only looks members up.
        FieldReader reader{&object, "x", nullptr};
        // Records every name asked so far, because find's result can depend on earlier look-ups.
        // The failure message can then replay them.
        std::string asked;
        for (int look = 0; look < 40; ++look) {
            const std::string& name = names[next_random(names.size())];
            asked += name + " ";
            // member() walks from the start and gives the first match, or null when there is none.
            const JsonValue* expected = object.member(name);
            // Comparing pointers tells apart members with the same name at different places.
            ASSERT_EQ(reader.find(name), expected) << "round " << round << ", asked " << asked;
        }
    }
}

} // namespace
