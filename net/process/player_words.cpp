/*
 * Turns a child program's exit code, or a download's failure text, into a short sentence for the
 * player. failure_words lower-cases the text once and then tests its rules in order, so a text
 * that matches several rules gets the first one's words. names_sha stands apart from plain
 * substring search because "sha" also occurs inside host names and ordinary words.
 */
#include "net/process/player_words.h"

#include "orvex/text/ascii_lower.h"

#include <cstdint>
#include <initializer_list>

namespace sdlfe {

std::string exit_words(int exit_code)
{
    if (exit_code >= 1 && exit_code <= 255) {
        return "closed with an error";
    }
    // Windows status codes do not fit a positive int. Reinterpreting as unsigned turns -1073741701
    // into 0xC000007B, so it can be compared.
    const auto code = static_cast<std::uint32_t>(exit_code);
    if (code == 0xC000007Bu || code == 0xC0000135u) {
        return "is missing a file it needs; reinstalling it may help";
    }
    return "stopped unexpectedly";
}

namespace {

// Only lower-case letters are counted, because failure_words lower-cases the text before calling.
bool is_alnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// "sha" counts only as the checksum's own name: "sha", "sha256", "sha-256",
// "SHA1". A plain substring test would also hit host names and words that
// hold those letters (sharepoint.example, sha-mirror.net, marshal) and call
// a failed connection a damaged file.
bool names_sha(std::string_view text)
{
    // The search resumes one past each hit, so a later "sha" in the same text is still tried after
    // a rejected one.
    for (std::size_t at = text.find("sha"); at != std::string_view::npos; at = text.find("sha", at + 1)) {
        // A letter, digit, '.' or '-' before it makes the "sha" part of a longer word or host
        // name, as in "marshal".
        if (at > 0 && (is_alnum(text[at - 1]) || text[at - 1] == '.' || text[at - 1] == '-')) {
            continue;
        }
        std::size_t next = at + 3;
        // A dash is stepped over only when a digit follows: for "sha-256" next lands on '2'.
        if (next < text.size() && text[next] == '-' && next + 1 < text.size() && is_digit(text[next + 1])) {
            ++next;
        }
        // The text ending at "sha", or a digit following it ("sha256", "sha-256"), names the
        // checksum.
        if (next >= text.size() || is_digit(text[next])) {
            return true;
        }
        char after = text[next];
        // Any other character that could continue a name rejects the hit. For "sha-mirror", next
        // stays on '-', and in "shallow" the 'l' rejects it.
        if (!is_alnum(after) && after != '.' && after != '-' && after != '_') {
            return true;
        }
    }
    return false;
}

bool holds_any(std::string_view text, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        if (text.find(key) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string failure_words(std::string_view failure)
{
    const std::string text = orvex::ascii_lower(std::string(failure));
    // Damage is tested first, so a checksum mismatch that also mentions space or permission is
    // still reported as a damaged file.
    if (names_sha(text) || holds_any(text, {"match", "bytes, not", "damaged", "checksum"})) {
        return "The file arrived damaged";
    }
    if (holds_any(text, {"space", "disk full", "enospc"})) {
        return "There is no room for it on the disk";
    }
    if (holds_any(text, {"permission", "denied", "read-only"})) {
        return "Its folder can't be written";
    }
    if (holds_any(text, {"cancel"})) {
        return "It was canceled";
    }
    // Anything no keyword matches is put down to the connection.
    return "It can't be downloaded right now (check the internet connection)";
}

} // namespace sdlfe
