// Path texts as the data-folder code compares them, and the re-rooting of
// stored paths after a folder moved. Texts only: nothing here touches the
// disk except the last step of same_folder.
#ifndef ORVEX_DATA_DATA_PATHS_H
#define ORVEX_DATA_DATA_PATHS_H

#include <string>

namespace orvex {

// The lexically normal form with '/' between the parts and no trailing '/'
// (except for "/" itself): "/a//b/./c/" gives "/a/b/c".
std::string normal_path_text(const std::string& path);

// True when `path` is `folder` or lies below it, by their normal texts:
// "/a/b/" and "/a/./b/c" are within "/a/b"; "/a/bc" is not.
bool within_folder(const std::string& path, const std::string& folder);

// True when the normal texts are equal, or when both exist and the file
// system calls them the same file (a link and its target).
bool same_folder(const std::string& a, const std::string& b);

// True when no byte is 0x80 or above; "" is plain.
bool is_plain_ascii(const std::string& text);

// `value` re-rooted from `from` to `to` when it is an absolute path within
// `from`; otherwise `value` unchanged. With `from` "/home/p/Tallowsoft/K"
// and `to` "/home/p/Hexfall/K", "/home/p/Tallowsoft/K/saves/a.sav" gives
// "/home/p/Hexfall/K/saves/a.sav".
std::string moved_path(const std::string& value, const std::string& from, const std::string& to);

} // namespace orvex

#endif
