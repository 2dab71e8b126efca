/*
 * Tests the two checks applied to source files. is_https_address accepts only a lower-case https
 * address with a dotted host name and, when paths are allowed, a path drawn from a fixed set of
 * ASCII characters. is_key accepts exactly 64 hexadecimal digits and lower-cases them in place.
 */
#include "net/keys/key_and_address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(IsHttpsAddress, PathsAllowed)
{
    struct Case {
        std::string address;
        bool accepted;
    };
    // Host rules: labels of letters, digits and hyphens, with no port, no user, no bracketed
    // address and no localhost. There may be no empty label, and no dot or hyphen at either end.
    const Case cases[] = {
        {"https://hexfall.games", true},
        {"https://hexfall.games/catalog/games.json", true},
        {"https://api.example.org/repos/a/b/releases?per_page=30&page=1", true},
        {"https://a-b.example.org/x_y~z%20!$'()*+,;=@:", true},
        {"https://hexfall.games/", true},
        {"http://hexfall.games/games.json", false},
        {"HTTPS://hexfall.games/games.json", false},
        {"https://", false},
        {"https:/", false},
        {"https:///games.json", false},
        {"https://hexfall.games:443/games.json", false},
        {"https://user@hexfall.games/games.json", false},
        {"https://[::1]/games.json", false},
        {"https://localhost/games.json", false},
        {"https://hexfall.games./games.json", false},
        {"https://.hexfall.games/games.json", false},
        {"https://-hexfall.games/games.json", false},
        {"https://hexfall..games/games.json", false},
        {"https://hexfall_games.org/", false},
        {"https://" + std::string(250, 'a') + ".org", false},
        {"https://" + std::string(249, 'a') + ".org", true},
        {"https://hexfall.games/a b.json", false},
        {"https://hexfall.games/a\\b.json", false},
        {"https://hexfall.games/a/../b.json", false},
        {"https://hexfall.games/a..b", false},
        {"https://hexfall.games/games.json?x=..", false},
        {"https://hexfall.games/\x7f", false},
        {"https://hexfall.games/caf\xc3\xa9", false},
        {"https://hexfall.games/a\tb", false},
    };
    // 249 letters plus ".org" make a 253-character host, which passes; one more letter is refused.
    for (const Case& c : cases) {
        std::string address = c.address;
        // Any ".." in the path or query is refused, even inside a name such as "a..b". Spaces,
        // backslashes, tabs, DEL and non-ASCII bytes are refused too.
        EXPECT_EQ(upgrades::update::is_https_address(address, true), c.accepted) << c.address;
        // With paths allowed the address is only checked, never rewritten.
        EXPECT_EQ(address, c.address) << "changed with paths allowed";
    }
}

TEST(IsHttpsAddress, WithoutPathsOnlyATrailingSlashIsTakenAndRemoved)
{
    struct Case {
        const char* address;
        bool accepted;
        const char* after;
    };
    const Case cases[] = {
        {"https://hexfall.games", true, "https://hexfall.games"},
        {"https://hexfall.games/", true, "https://hexfall.games"},
        {"https://hexfall.games/x", false, "https://hexfall.games/x"},
        {"https://hexfall.games//", false, "https://hexfall.games//"},
    };
    // Without paths the address must be a bare host. One trailing slash is accepted and cut off,
    // while a double slash is refused and left as it was.
    for (const Case& c : cases) {
        std::string address = c.address;
        EXPECT_EQ(upgrades::update::is_https_address(address, false), c.accepted) << c.address;
        EXPECT_EQ(address, c.after) << c.address;
    }
}

TEST(IsKey, SixtyFourHexDigitsLowerCased)
{
    const std::string lower = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    std::string mixed = "0123456789ABCDEF0123456789abcdef0123456789AbCdEf0123456789abcdef";
    // is_key takes a pointer so that it can lower-case an accepted key in place.
    EXPECT_TRUE(upgrades::update::is_key(&mixed));
    EXPECT_EQ(mixed, lower);

    // Refused: 63 and 65 digits, a non-hex digit, a trailing space and the empty text.
    for (std::string refused : {lower.substr(1), lower + "0", "g" + lower.substr(1),
                                lower.substr(0, 63) + " ", std::string()}) {
        EXPECT_FALSE(upgrades::update::is_key(&refused)) << refused;
    }
}

} // namespace
