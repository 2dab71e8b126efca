/*
 * Two text checks that also normalise what they accept. is_key lower-cases a 64-digit hex key in
 * place, and is_https_address checks the scheme, host and path of an https address, removing a
 * lone trailing slash when paths are not allowed.
 */
#include "net/keys/key_and_address.h"

#include "orvex/checks/hex.h"

namespace upgrades::update {

namespace {

bool is_host_byte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.';
}

} // namespace

bool is_key(std::string* text)
{
    if (text->size() != 64) {
        return false;
    }
    for (char& c : *text) {
        const int value = orvex::hex_value(c);
        if (value < 0) {
            return false;
        }
        c = orvex::lower_hex_digit(value);
    }
    return true;
}

bool is_https_address(std::string& address, bool paths_allowed)
{
    static constexpr std::string_view scheme = "https://";
    if (address.size() < scheme.size() || address.compare(0, scheme.size(), scheme) != 0) {
        return false;
    }
    std::size_t slash = address.find('/', scheme.size());
    std::size_t host_end = slash == std::string::npos ? address.size() : slash;
    std::string_view host(address.data() + scheme.size(), host_end - scheme.size());
    if (host.empty() || host.size() > 253 || host.find('.') == std::string_view::npos ||
        host.find("..") != std::string_view::npos || host.front() == '.' || host.back() == '.' ||
        host.front() == '-') {
        return false;
    }
    for (char c : host) {
        if (!is_host_byte(c)) {
            return false;
        }
    }
    if (slash == std::string::npos) {
        return true;
    }
    if (!paths_allowed) {
        if (slash + 1 != address.size()) {
            return false;
        }
        address.pop_back();
        return true;
    }
    std::string_view path(address.data() + slash, address.size() - slash);
    if (path.find("..") != std::string_view::npos) {
        return false;
    }
    for (char c : path) {
        auto byte = static_cast<unsigned char>(c);
        // Control bytes, space, DEL and anything above ASCII are refused along with the backslash.
        if (byte < 0x21 || byte > 0x7e || c == '\\') {
            return false;
        }
    }
    return true;
}

} // namespace upgrades::update
