// SHA256SUMS texts and what a lookup of "a.zip" must find in them: one table
// for the kit's lookup and the launcher's, which must agree.
#ifndef TESTS_SUPPORT_SUMS_ROWS_H
#define TESTS_SUPPORT_SUMS_ROWS_H

#include <string>
#include <vector>

namespace kv3test {

struct SumsRow {
    const char* what;
    std::string text;
    std::string found;  // the lower-case digest, or "" for no line
};

// Every row is looked up with the name "a.zip".
std::vector<SumsRow> sums_rows();

} // namespace kv3test

#endif
