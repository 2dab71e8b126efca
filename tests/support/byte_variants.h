// The variants a reader's fuzz test feeds it: every prefix of a sample (each
// a copy of its own, so no byte behind it is there to read), then the sample
// with one byte changed at each place, the bytes drawn from a fixed seed.
#ifndef TESTS_SUPPORT_BYTE_VARIANTS_H
#define TESTS_SUPPORT_BYTE_VARIANTS_H

#include <cstddef>
#include <random>
#include <string>
#include <vector>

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

// The same for each of `samples` in turn, with `changes` changes at each
// place: the first to any byte, the others to one of `steering`, the bytes
// that lead the reader somewhere new (its separators, marks and digits).
// One generator from `seed` serves every sample.
inline std::vector<std::string> prefixes_and_steered_changes(const std::vector<std::string>& samples,
                                                             const std::string& steering, int changes,
                                                             unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::string> variants;
    for (const std::string& sample : samples) {
        for (std::size_t size = 0; size <= sample.size(); ++size) {
            variants.push_back(sample.substr(0, size));
        }
        for (std::size_t at = 0; at < sample.size(); ++at) {
            for (int i = 0; i < changes; ++i) {
                std::string changed = sample;
                changed[at] = i == 0 ? static_cast<char>(random() % 256) : steering[random() % steering.size()];
                variants.push_back(changed);
            }
        }
    }
    return variants;
}

} // namespace fuzz_test

#endif
