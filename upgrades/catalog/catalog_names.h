#ifndef UPGRADES_CATALOG_CATALOG_NAMES_H
#define UPGRADES_CATALOG_CATALOG_NAMES_H

#include <string>
#include <string_view>

// The text tests that the catalog's readers and checks share. No state; any
// thread.
namespace upgrades::update {

// An address the catalog may name (a release template, a newer catalog, the
// counts): an https address with a path, or, while a test points the
// launcher at local files (KV3_GAMES_API or KV3_SOURCES_FILE set), a
// "file:///" address without "..".
bool is_catalog_address(const std::string& text);

// Every character an ASCII letter or digit or one of `allowed`; the empty
// text passes.
bool only_plain_characters(std::string_view text, std::string_view allowed);

// 1 to 96 characters, no "..", each an ASCII letter or digit or one of
// `allowed`: is_plain_name("kv3-v", "_-.") yes, is_plain_name("a/b", "_-") no.
bool is_plain_name(std::string_view text, std::string_view allowed);

// An optional "v", digits, ".", a digit; the rest is not looked at: "1.2",
// "v10.0.3" and "2.5rc" pass, "1", ".5", "v.1", "1." and "1.x" do not.
bool is_dotted_version(std::string_view text);

// A picture of the catalog's art: 5 to 64 letters, digits, "-", "." and "_",
// no "..", ending ".png" in lower case.
bool is_art_name(std::string_view text);

} // namespace upgrades::update

#endif
