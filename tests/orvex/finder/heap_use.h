// The bytes a test process holds on its heap, and the most a scan added to
// them, for the bounds of what a scan keeps. In the sanitizer build the
// sanitizer's allocator counts (its freed blocks wait in quarantine and its
// shadow memory grows, so the resident size would say little); elsewhere
// glibc's does.
#ifndef TESTS_ORVEX_FINDER_HEAP_USE_H
#define TESTS_ORVEX_FINDER_HEAP_USE_H

#include <algorithm>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count; GCC ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace test_support {

// The bytes in live heap blocks now, those of every thread and of blocks
// mapped on their own included.
inline std::size_t heap_in_use()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// The most the heap grew above where it stood when this was made, as seen
// at each sample (a scan's progress calls, and once after it answered).
class HeapPeak {
public:
    void sample()
    {
        const std::size_t now = heap_in_use();
        most_ = std::max(most_, now - std::min(now, start_));
    }
    std::size_t most_bytes() const { return most_; }

private:
    std::size_t start_ = heap_in_use();
    std::size_t most_ = 0;
};

} // namespace test_support

#endif
