// Values and count requests that the kit's counts query and the launcher's
// must build alike.
#ifndef TESTS_SUPPORT_COUNT_ROWS_H
#define TESTS_SUPPORT_COUNT_ROWS_H

#include <string>
#include <vector>

namespace kv3test {

struct CountValueRow {
    const char* what;
    std::string text;
    std::string value;
};

std::vector<CountValueRow> count_value_rows();

// The launcher value that every CountRow's address holds.
inline const std::string kCountRowLauncher = "2.4.1";

struct CountRow {
    const char* what;
    std::string base;
    std::string kind;
    std::string game;
    std::string from;
    std::string to;
    std::string via;
    std::string src;
    std::string address;  // with launcher=2.4.1
};

std::vector<CountRow> count_rows();

} // namespace kv3test

#endif
