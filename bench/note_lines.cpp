// Turns hostile release bodies of 1 MB and 2 MB into display lines with
// body_lines, interleaved, several rounds each, and prints the medians. A
// body comes from the network, so its time must grow with its size alone:
// the 2 MB body should take about twice as long as the 1 MB one.
//
//   bench_note_lines
//
// The shapes: one line of "[" and "](" without any ")" (each "[" looks for
// a link end that never comes), the same split into many short lines that
// continue one paragraph, and an ordinary body of headings, items and links
// as the yardstick.

#include "bench/support/bench_support.h"
#include "upgrades/notes/note_lines.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int rounds = 11;
constexpr std::size_t megabyte = 1 << 20;

volatile std::size_t lines_made = 0;

std::string repeat_to(const std::string& piece, std::size_t size)
{
    std::string out;
    out.reserve(size + piece.size());
    while (out.size() < size) {
        out += piece;
    }
    return out;
}

std::string one_line(std::size_t size) { return repeat_to("[[[[x](](y ", size); }
std::string continued(std::size_t size) { return repeat_to("[[x](](y [[[ **a*_b ](\n", size); }
std::string ordinary(std::size_t size)
{
    return repeat_to("## Changes in 2.5\n- Faster **downloads** from [the mirror](https://example.test/a)\n"
                     "- Fixed `snake_case` names\n\nA paragraph\nthat goes on.\n\n",
                     size);
}

double milliseconds(const std::string& body)
{
    const Clock::time_point start = Clock::now();
    const std::vector<upgrades::update::BodyLine> lines = upgrades::update::body_lines(body);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    lines_made = lines_made + lines.size();  // keeps the call from being dropped
    return ms;
}

} // namespace

int main()
{
    struct Shape {
        const char* name;
        std::string (*make)(std::size_t);
    };
    const Shape shapes[] = {{"one hostile line", one_line}, {"hostile continued lines", continued},
                            {"ordinary body", ordinary}};
    double worst_one = 0;
    double worst_ratio = 0;
    for (const Shape& shape : shapes) {
        const std::string small = shape.make(megabyte);
        const std::string big = shape.make(2 * megabyte);
        std::vector<double> small_ms;
        std::vector<double> big_ms;
        for (int round = 0; round < rounds; ++round) {
            small_ms.push_back(milliseconds(small));
            big_ms.push_back(milliseconds(big));
        }
        const double one = bench::median(small_ms);
        const double two = bench::median(big_ms);
        std::printf("%-24s 1 MB %7.2f ms   2 MB %7.2f ms   %.2f x\n", shape.name, one, two, two / one);
        if (shape.make != ordinary) {
            worst_one = std::max(worst_one, one);
            worst_ratio = std::max(worst_ratio, two / one);
        }
    }
    std::printf("body_lines: hostile 1 MB in %.2f ms (target well under 50 ms), %.2f x when doubled\n", worst_one,
                worst_ratio);
    return 0;
}
