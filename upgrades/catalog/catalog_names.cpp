#include "upgrades/catalog/catalog_names.h"

#include "net/keys/key_and_address.h"
#include "orvex/text/ascii_digit.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace upgrades::update {

bool only_plain_characters(std::string_view text, std::string_view allowed)
{
    // A table of the allowed bytes first: names are checked a byte at a
    // time, and a search of `allowed` for each byte costs more than the
    // table.
    std::array<bool, 256> plain{};
    for (const char c : allowed) {
        plain[static_cast<unsigned char>(c)] = true;
    }
    for (char c = '0'; c <= '9'; ++c) {
        plain[static_cast<unsigned char>(c)] = true;
    }
    for (char c = 'a'; c <= 'z'; ++c) {
        plain[static_cast<unsigned char>(c)] = true;
        plain[static_cast<unsigned char>(c - 'a' + 'A')] = true;
    }
    return std::all_of(text.begin(), text.end(), [&plain](char c) { return plain[static_cast<unsigned char>(c)]; });
}

bool is_catalog_address(const std::string& text)
{
    if ((std::getenv("KV3_GAMES_API") != nullptr || std::getenv("KV3_SOURCES_FILE") != nullptr) &&
        text.starts_with("file:///")) {
        return text.find("..") == std::string::npos;
    }
    // With a path allowed the test leaves the text as it is; the copy keeps
    // the caller's text const all the same.
    std::string address = text;
    return is_https_address(address, true);
}

bool is_plain_name(std::string_view text, std::string_view allowed)
{
    return !text.empty() && text.size() <= 96 && text.find("..") == std::string_view::npos &&
           only_plain_characters(text, allowed);
}

bool is_dotted_version(std::string_view text)
{
    std::size_t i = text.starts_with('v') ? 1 : 0;
    const std::size_t digits = i;
    while (i < text.size() && orvex::is_ascii_digit(text[i])) {
        ++i;
    }
    return i > digits && i + 1 < text.size() && text[i] == '.' && orvex::is_ascii_digit(text[i + 1]);
}

bool is_art_name(std::string_view text)
{
    return text.size() >= 5 && text.size() <= 64 && text.ends_with(".png") && is_plain_name(text, "-._");
}

} // namespace upgrades::update
