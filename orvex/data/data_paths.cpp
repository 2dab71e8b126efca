/*
 * Path comparisons here first reduce both texts to normal_path_text, so doubled or trailing
 * slashes and "." parts never change an answer. within_folder and moved_path build on that normal
 * form, and same_folder falls back to the file system only when the normal texts differ.
 */
#include "orvex/data/data_paths.h"

#include <filesystem>
#include <system_error>

namespace orvex {

namespace fs = std::filesystem;

std::string normal_path_text(const std::string& path)
{
    std::string text = fs::path(path).lexically_normal().generic_string();
    // lexically_normal keeps a trailing '/' ("/a/b/" stays "/a/b/"), so it is stripped here; the
    // size check keeps "/" as "/".
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

bool within_folder(const std::string& path, const std::string& folder)
{
    const std::string p = normal_path_text(path);
    const std::string f = normal_path_text(folder);
    if (p == f) {
        return true;
    }
    // The character after the prefix must be '/', so "/a/bc" does not count as within "/a/b".
    if (p.size() <= f.size() || p.compare(0, f.size(), f) != 0) {
        return false;
    }
    // Below "/", the character after the prefix is never '/', so the root needs its own case.
    return p[f.size()] == '/' || f == "/";
}

bool same_folder(const std::string& a, const std::string& b)
{
    if (normal_path_text(a) == normal_path_text(b)) {
        return true;
    }
    std::error_code ec;
    // fs::equivalent reports an error when either path is missing, and an error counts as not the
    // same.
    const bool same = fs::equivalent(a, b, ec);
    return !ec && same;
}

bool is_plain_ascii(const std::string& text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

std::string moved_path(const std::string& value, const std::string& from, const std::string& to)
{
    // Empty or relative values cannot be placed inside `from`, so they are returned unchanged.
    if (value.empty() || !fs::path(value).has_root_directory() || !within_folder(value, from)) {
        return value;
    }
    const std::string p = normal_path_text(value);
    const std::string f = normal_path_text(from);
    // Below "/" the whole text is the part below, its '/' included.
    const std::string below = f == "/" ? (p == "/" ? std::string() : p) : p.substr(f.size());
    return fs::path(to).generic_string() + below;
}

} // namespace orvex
