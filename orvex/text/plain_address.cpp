#include "orvex/text/plain_address.h"

namespace orvex {

namespace {

constexpr std::string_view kHttps = "https://";
constexpr std::string_view kFile = "file:///";

bool is_ascii_alnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// No blank, no control byte, nothing of 0x80 and above, and no backslash,
// which some servers and curl's file reading take as a separator.
bool printable_from(std::string_view text, std::size_t start)
{
    for (std::size_t i = start; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x21 || byte > 0x7E || byte == '\\') {
            return false;
        }
    }
    return true;
}

bool is_host_name(std::string_view host, std::size_t longest_host)
{
    if (host.empty() || host.size() > longest_host || host.find('.') == std::string_view::npos ||
        host.find("..") != std::string_view::npos || host.front() == '.' || host.front() == '-' ||
        host.back() == '.') {
        return false;
    }
    for (const char c : host) {
        if (!is_ascii_alnum(c) && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

} // namespace

bool is_plain_address(std::string_view address, bool allow_file, std::size_t longest_host)
{
    if (address.find("..") != std::string_view::npos) {
        return false;
    }
    if (allow_file && address.starts_with(kFile)) {
        // From the third slash on, which begins the absolute path.
        return printable_from(address, kFile.size() - 1);
    }
    if (!address.starts_with(kHttps)) {
        return false;
    }
    const std::string_view rest = address.substr(kHttps.size());
    return is_host_name(rest.substr(0, rest.find('/')), longest_host) && printable_from(address, kHttps.size());
}

} // namespace orvex
