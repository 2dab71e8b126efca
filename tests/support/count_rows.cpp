/*
 * Shared tables of expected results for the count value cleaning and the count address. They let
 * two builders be checked against the same rows. Each row pairs a label with inputs and the exact
 * expected output. The launcher value in every address is the fixed 2.4.1 named in the header.
 */
#include "tests/support/count_rows.h"

namespace kv3test {

std::vector<CountValueRow> count_value_rows()
{
    // Rules the value rows pin down: letters, digits, '-' and '.' stay, and every other byte
    // becomes one '_'. Values are cut to 40 bytes, and only an empty input becomes "unknown".
    // Blanks are replaced, not trimmed, so "  " gives "__".
    return {
        {"a version", "2.4.1", "2.4.1"},
        {"letters, digits, '-' and '.' stay", "kv1-v0.9", "kv1-v0.9"},
        {"a blank and a slash", "1.0 beta/2", "1.0_beta_2"},
        {"query bytes", "a&b=c?d#e%f+g", "a_b_c_d_e_f_g"},
        {"UTF-8: one '_' per byte", "caf\xC3\xA9", "caf__"},
        {"control bytes", "a\nb\rc\td", "a_b_c_d"},
        {"40 bytes stay whole", std::string(40, 'x'), std::string(40, 'x')},
        {"50 bytes: the first 40", std::string(40, 'x') + std::string(10, 'y'), std::string(40, 'x')},
        {"a character cut at byte 40", std::string(39, 'x') + "\xC3\xA9", std::string(39, 'x') + "_"},
        {"blanks only", "  ", "__"},
        {"empty", "", "unknown"},
    };
}

// Each address is the base, then '?', or '&' when the base already holds a '?', then kind, game,
// from, to, launcher, via and src in that order, each value cleaned.
std::vector<CountRow> count_rows()
{
    // An empty base still gives a leading '?'. A kind of exactly "install" sends from empty even
    // when one is given, and "Install" doesn't count. Otherwise an empty from becomes "unknown".
    // In the cleaning row, game is 50 'k' cut to 40, and an empty src becomes "unknown".
    return {
        {"a base without a query", "https://counts.example/count", "update", "kv3", "1.2.0", "1.3.0", "hand", "none",
         "https://counts.example/count?kind=update&game=kv3&from=1.2.0&to=1.3.0&launcher=2.4.1&via=hand&src=none"},
        {"a base with a query", "https://counts.example/count?site=a", "update", "kv3", "1.2.0", "1.3.0", "game",
         "github",
         "https://counts.example/count?site=a&kind=update&game=kv3&from=1.2.0&to=1.3.0&launcher=2.4.1&via=game"
         "&src=github"},
        {"an empty base", "", "install", "qm", "", "1.0.0", "game", "none",
         "?kind=install&game=qm&from=&to=1.0.0&launcher=2.4.1&via=game&src=none"},
        {"an install with a from sends it empty", "https://c.example/n", "install", "kv3", "1.2.0", "1.3.0", "game",
         "none", "https://c.example/n?kind=install&game=kv3&from=&to=1.3.0&launcher=2.4.1&via=game&src=none"},
        {"an update with an empty from sends unknown", "https://c.example/n", "update", "kv3", "", "1.3.0", "hand",
         "none", "https://c.example/n?kind=update&game=kv3&from=unknown&to=1.3.0&launcher=2.4.1&via=hand&src=none"},
        {"only exactly install leaves from empty", "https://c.example/n", "Install", "kv3", "1.2.0", "1.3.0", "game",
         "none", "https://c.example/n?kind=Install&game=kv3&from=1.2.0&to=1.3.0&launcher=2.4.1&via=game&src=none"},
        {"every value is cleaned", "https://c.example/n?a=1&b=2", "up date", std::string(50, 'k'), "1.0 beta",
         "2/0", "h&nd", "",
         "https://c.example/n?a=1&b=2&kind=up_date&game=" + std::string(40, 'k') +
             "&from=1.0_beta&to=2_0&launcher=2.4.1&via=h_nd&src=unknown"},
        {"empty values", "https://c.example/n", "", "", "", "", "", "",
         "https://c.example/n?kind=unknown&game=unknown&from=unknown&to=unknown&launcher=2.4.1&via=unknown"
         "&src=unknown"},
    };
}

} // namespace kv3test
