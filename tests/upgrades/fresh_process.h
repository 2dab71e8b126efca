#ifndef TESTS_UPGRADES_FRESH_PROCESS_H
#define TESTS_UPGRADES_FRESH_PROCESS_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace cattest {

// Runs `body` in a fresh start of this test program, where nothing made
// once a process (the built-in catalog, the games table) was made yet. A
// failure in `body` makes that start end with 1, and the test fail.
inline void in_fresh_process(const std::function<void()>& body)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace cattest

#endif
