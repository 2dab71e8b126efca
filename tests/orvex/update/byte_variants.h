// The variants a reader's fuzz test feeds it: every prefix of a sample (each
// a copy of its own, so no byte behind it is there to read), then the sample
// with one byte changed at each place, the bytes drawn from a fixed seed.
#ifndef TESTS_ORVEX_UPDATE_BYTE_VARIANTS_H
#define TESTS_ORVEX_UPDATE_BYTE_VARIANTS_H

#include <cstddef>
#include <random>
#include <string>

namespace fuzz_test {

template <typename Check>
void every_prefix_and_byte(const std::string& sample, unsigned seed, Check check)
{
    for (std::size_t length = 0; length <= sample.size(); ++length) {
        check(std::string(sample.data(), length));
    }
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t at = 0; at < sample.size(); ++at) {
        std::string changed = sample;
        changed[at] = static_cast<char>(byte(random));
        check(changed);
    }
}

} // namespace fuzz_test

#endif
