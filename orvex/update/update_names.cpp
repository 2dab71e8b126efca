/*
 * Pure string checks and fills for the update logic; address checks are handed to
 * is_plain_address.
 */
#include "orvex/update/update_names.h"

#include "orvex/text/plain_address.h"
#include "orvex/text/replace_all.h"
#include "orvex/text/version_text.h"

#include <string_view>

namespace orvex {

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool is_game_tag(const std::string& prefix, const std::string& tag)
{
    if (tag.size() <= prefix.size() || !tag.starts_with(prefix)) {
        return false;
    }
    int numbers = 0;
    bool in_number = false;
    // Counts digit runs after the prefix; a dot is taken only right after a digit and before the
    // third run, so "v1..3" and a fourth run fail at once.
    for (std::size_t i = prefix.size(); i < tag.size(); ++i) {
        const char c = tag[i];
        if (is_digit(c)) {
            if (!in_number) {
                in_number = true;
                ++numbers;
            }
        } else if (c == '.' && in_number && numbers < 3) {
            in_number = false;
        } else {
            return false;
        }
    }
    // The text must end inside the third run: "v1.2." stops with two runs and no run open.
    return numbers == 3 && in_number;
}

bool plain_entry_name(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

bool is_github_source(const std::string& key)
{
    return key == "gh" || key == "github";
}

bool good_address(const std::string& address, bool allow_file)
{
    return is_plain_address(address, allow_file, std::string_view::npos);
}

bool names_its_release(const std::string& name_template)
{
    return name_template.find("{tag}") != std::string::npos || name_template.find("{version}") != std::string::npos;
}

std::string fill_tag(const std::string& name_template, const std::string& tag)
{
    std::string name = name_template;
    replace_all(name, "{tag}", tag);
    // {tag} goes in first, so a tag that itself holds "{version}" has that text replaced by the
    // second pass.
    replace_all(name, "{version}", version_in_tag(tag));
    return name;
}

} // namespace orvex
