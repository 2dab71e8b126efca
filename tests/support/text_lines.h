#ifndef TESTS_SUPPORT_TEXT_LINES_H
#define TESTS_SUPPORT_TEXT_LINES_H

#include <string>

namespace kv3test {

// The lines of `text` that begin with `prefix`, in their order, each with
// its newline: one thread's lines of a log whose other threads' lines may
// come between them.
std::string lines_starting(const std::string& text, const std::string& prefix);

} // namespace kv3test

#endif
