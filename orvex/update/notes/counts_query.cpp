/*
 * Decides whether a game start counts as an install or an update by hand, and builds the counting
 * address. start_count_kind compares the last recorded version with the current one. count_value
 * shrinks each query value to a short run of plain bytes, so '&', '=' and '?' in a value become
 * '_' and cannot add query parts. counts_address joins the values in a fixed order, and
 * update_counts_address fills the fields of a finished update.
 */
#include "orvex/update/notes/counts_query.h"

#include "orvex/text/version_text.h"

#include <cstddef>

namespace orvex {

namespace {

constexpr std::size_t kLongestValue = 40;

bool is_plain_value_byte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

} // namespace

int start_count_kind(const std::string& last_version, const std::string& this_version, bool fresh_setup,
                     const std::string& recorded_tag)
{
    // Without this copy's version nothing can be compared, so nothing counts.
    if (this_version.empty()) {
        return 0;
    }
    // With no earlier version recorded, only a fresh setup with no launcher record is an install;
    // any other such start counts nothing.
    if (last_version.empty()) {
        return fresh_setup && recorded_tag.empty() ? 1 : 0;
    }
    // -2 (either is no version text) falls through: better one count too
    // many than an update that is never counted.
    const int order = compare_version_texts(last_version, this_version);
    // The same version or an older one has already been seen, so there is nothing to count.
    if (order >= 0) {
        return 0;
    }
    if (recorded_tag.empty()) {
        return 2;
    }
    // The launcher installed this very version and counted it itself.
    return compare_version_texts(version_in_tag(recorded_tag), this_version) == 0 ? 0 : 2;
}

std::string count_value(const std::string& text)
{
    // The cut to 40 bytes comes before the replacement, so the result never passes 40 bytes; a
    // UTF-8 character cut in half just becomes '_' bytes.
    std::string value = text.substr(0, kLongestValue);
    for (char& c : value) {
        if (!is_plain_value_byte(c)) {
            c = '_';
        }
    }
    return value.empty() ? "unknown" : value;
}

std::string counts_address(const std::string& base, const std::string& kind, const std::string& game,
                           const std::string& from, const std::string& to, const std::string& launcher,
                           const std::string& via, const std::string& src)
{
    // An install's from bypasses count_value, so the query carries "from=" and not "from=unknown".
    const std::string from_value = kind == "install" ? std::string() : count_value(from);
    return base + (base.find('?') == std::string::npos ? "?" : "&") + "kind=" + count_value(kind) +
           "&game=" + count_value(game) + "&from=" + from_value + "&to=" + count_value(to) +
           "&launcher=" + count_value(launcher) + "&via=" + count_value(via) + "&src=" + count_value(src);
}

std::string update_counts_address(const std::string& base, const std::string& game, const std::string& from,
                                  const std::string& to, bool github, const std::string& agent)
{
    return counts_address(base, "update", game, from, to, agent, agent == "game" ? "game" : "launcher",
                          github ? "github" : "mirror");
}

} // namespace orvex
