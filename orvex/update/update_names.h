// The small texts of the kit's update logic: release tags, package names,
// home keys, addresses and the names an update carries over. Each is tested
// here and nowhere else; none of these touches a file or the network.
#ifndef ORVEX_UPDATE_UPDATE_NAMES_H
#define ORVEX_UPDATE_UPDATE_NAMES_H

#include <string>

namespace orvex {

// True when `tag` is `prefix` (case-sensitive, may be empty) followed by
// exactly three dot-separated runs of ASCII digits. With the prefix "v":
// "v1.2.3" and "v10.200.3000" pass; "v1.2", "v1.2.3.4", "v1..3", "v1.2.3.",
// "v1.2.3-rc1", "V1.2.3", "1.2.3" and "v" do not.
bool is_game_tag(const std::string& prefix, const std::string& tag);

// True when `name` can stand for one entry directly inside a folder: not
// empty, not "." or "..", and holding no '/' or '\'. ".config" passes.
bool plain_entry_name(const std::string& name);

// True when a release home's key names the GitHub home: exactly "gh" or
// "github", case-sensitive.
bool is_github_source(const std::string& key);

// True for an https address on a plain host name (at least one dot; only
// ASCII letters, digits, '-' and '.'; no port, user part, or '?' or '#'
// before the first '/'), with no "..", and from byte 8 on only bytes 0x21
// to 0x7E but '\'. With `allow_file`, a "file:///" address passes instead
// when it holds no ".." and only such bytes from its third slash on.
// "https://example.com/a?b=c" is good; "https://example.com:443/",
// "https://localhost/", "http://example.com/" and "HTTPS://example.com/"
// are not.
bool good_address(const std::string& address, bool allow_file);

// True when a package name template holds "{tag}" or "{version}", so that
// each release names a package of its own. A template without either names
// the same file in every release, and a release listed under a newer tag
// could then carry an older package whose checksum is signed all the same.
bool names_its_release(const std::string& name_template);

// The package name that a catalog template gives for a release: every
// "{tag}" replaced by the tag, then every "{version}" by its version part
// (version_in_tag). Other braces stay. "mygame-{version}-linux.tar.xz" with
// "v1.4.0" gives "mygame-1.4.0-linux.tar.xz"; "mygame-{tag}.AppImage" gives
// "mygame-v1.4.0.AppImage".
std::string fill_tag(const std::string& name_template, const std::string& tag);

} // namespace orvex

#endif
