#ifndef TESTS_UPGRADES_CATALOG_CATALOG_FIXTURE_H
#define TESTS_UPGRADES_CATALOG_CATALOG_FIXTURE_H

// Catalog documents for the tests, built from raw member texts so that each
// test changes only the member it is about.

#include <string>
#include <utility>
#include <vector>

namespace cattest {

using Members = std::vector<std::pair<std::string, std::string>>;

inline const std::string sum = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

inline std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// An object from raw member texts, in order; a member whose text is empty is
// left out.
inline std::string object(const Members& members)
{
    std::string text = "{";
    for (const auto& [name, value] : members) {
        if (!value.empty()) {
            text += (text.size() > 1 ? ", \"" : "\"") + name + "\": " + value;
        }
    }
    return text + "}";
}

// `base` with each change put in place of the member of its name (or added).
inline Members changed(Members base, const Members& changes)
{
    for (const auto& change : changes) {
        bool found = false;
        for (auto& member : base) {
            if (member.first == change.first) {
                member.second = change.second;
                found = true;
            }
        }
        if (!found) {
            base.push_back(change);
        }
    }
    return base;
}

inline std::string list_of(const std::vector<std::string>& items)
{
    std::string text = "[";
    for (const std::string& item : items) {
        text += (text.size() > 1 ? ", " : "") + item;
    }
    return text + "]";
}

// One source of original files that every check passes.
inline std::string source(const Members& changes = {})
{
    return object(changed({{"url", quoted("https://files.example.org/kv3.zip")},
                           {"sha256", quoted(sum)},
                           {"name", quoted("Korvath 3 (demo), v1.zip")},
                           {"note", quoted("the demo")},
                           {"size", "1024"}},
                          changes));
}

// A whole game of family kv3 that every check passes.
inline std::string game(const std::string& key, const Members& changes = {})
{
    return object(changed({{"key", quoted(key)},
                           {"family", quoted("kv3")},
                           {"order", "1"},
                           {"state", quoted("released")},
                           {"name", quoted("Game " + key)},
                           {"title", quoted("Title")},
                           {"heading", quoted("HEADING")},
                           {"button", quoted("BUTTON")},
                           {"description", quoted("A game.")},
                           {"repo", quoted(key + "-repo")},
                           {"tag_prefix", quoted(key + "-v")},
                           {"program", quoted(key)},
                           {"badge", quoted("badge_" + key + ".png")},
                           {"min_launcher", quoted("1.5.2")},
                           {"report", quoted("not read")},
                           {"assets", R"({"windows": "g-{tag}-win64.zip", "mac": "g-{tag}-mac.dmg",)"
                                      R"( "linux": "g-{tag}-x86_64.AppImage"})"},
                           {"files", R"({"windows": "G-v{version}-win64.zip", "mac": "g-{tag}-mac.dmg",)"
                                     R"( "linux": "G-v{version}-x86_64.AppImage", "windows_setup": "G-Setup-v{version}.exe"})"},
                           {"needs", "[]"},
                           {"original", "[" + source() + "]"},
                           {"compact", "[" + source({{"game_min", quoted("1.7.0")}}) + "]"}},
                          changes));
}

inline const std::string one_family = R"([{"key": "kv3", "name": "Korvath", "order": 1}])";

// A document with the top-level `changes`, the games given (one whole game
// by default) and one family.
inline std::string document(const Members& changes = {}, const std::string& games = "[" + game("kv3") + "]")
{
    return object(changed({{"catalog", "1"}, {"revision", "3"}, {"families", one_family}, {"games", games}}, changes));
}

} // namespace cattest

#endif
