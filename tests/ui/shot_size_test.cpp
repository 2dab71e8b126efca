/*
 * Table of texts given to shot_size and the width and height each must yield: unset, empty or
 * unreadable texts give 854 by 480, a missing height gives 480, and each side is clamped to 64
 * through 8192.
 */
#include "ui/shot_size.h"

#include <gtest/gtest.h>

namespace {

TEST(ShotSize, ParsedAndClamped)
{
    struct Case {
        const char* text;
        int width, height;
    };
    const Case cases[] = {
        {nullptr, 854, 480},
        {"", 854, 480},
        {"1920x1080", 1920, 1080},
        {"20x20000", 64, 8192},
        {"1000", 1000, 480},
        {"x300", 854, 480},
        {"wide", 854, 480},
        {"64x64", 64, 64},
        {"8192x8193", 8192, 8192},
        {"-5x-5", 64, 64},
        {"640x", 640, 480},
    };
    for (const Case& c : cases) {
        const sdlfe::ShotSize size = sdlfe::shot_size(c.text);
        EXPECT_EQ(size.width, c.width) << (c.text ? c.text : "(unset)");
        EXPECT_EQ(size.height, c.height) << (c.text ? c.text : "(unset)");
    }
}

} // namespace
