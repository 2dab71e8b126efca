#ifndef ORVEX_PROCESS_CHILD_OUTPUT_H
#define ORVEX_PROCESS_CHILD_OUTPUT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace orvex {

// What a child program prints, kept within bounds, so that a program that
// floods its output cannot fill its caller's memory: the first head_bytes
// (where a program says what went wrong first) and the last tail_bytes
// (where it ends with its answer). What lies between is left out, and one
// line in its place says how much.
class ChildOutput {
public:
    ChildOutput(std::size_t head_bytes, std::size_t tail_bytes);

    void add(const char* data, std::size_t size);

    // Reads pieces with `read` (up to the size it is given; 0 when nothing
    // is there now or the stream ended) until it gives 0 or `limit_ms`
    // milliseconds have passed: for what is left once a child has ended,
    // which a grandchild holding the stream open could keep coming.
    void drain(const std::function<std::size_t(char*, std::size_t)>& read, unsigned limit_ms);

    // What was kept, with the line about what was left out when anything was.
    std::string text() const;

    // How many bytes were left out.
    std::uint64_t left_out() const;

private:
    std::size_t head_limit_ = 0;
    std::size_t tail_limit_ = 0;
    std::string head_;
    // Holds up to twice tail_limit_, so that the front is cut rarely.
    std::string tail_;
    std::uint64_t cut_ = 0;
};

} // namespace orvex

#endif
