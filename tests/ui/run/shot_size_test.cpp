/*
 * Table tests for shot_size, which reads a WIDTHxHEIGHT text into a screenshot size, and
 * shot_list_y, which reads a number. A missing or unreadable width or height falls back to 854 or
 * 480, and each side is clamped to 64 through 8192. shot_list_y gives 0 when there is no number or
 * it is NaN, keeps a number that has trailing text, and clamps overflows and infinities to plus or
 * minus FLT_MAX.
 */
#include "ui/run/shot_size.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

TEST(ShotSize, ParsedAndClamped)
{
    struct Case {
        const char* text;
        int width, height;
    };
    // With no width, as in "x300", both sides take their defaults; a width with no height keeps
    // the width and uses 480.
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
        {" 1000x 700", 1000, 700},
        // More digits than an int holds: still the nearest end, never a wrap.
        {"4294967360x4294967296", 8192, 8192},
        {"99999999999999999999999x-99999999999999999999999", 8192, 64},
    };
    for (const Case& c : cases) {
        const sdlfe::ShotSize size = sdlfe::shot_size(c.text);
        EXPECT_EQ(size.width, c.width) << (c.text ? c.text : "(unset)");
        EXPECT_EQ(size.height, c.height) << (c.text ? c.text : "(unset)");
    }
}

TEST(ShotListY, ANumberOrNothing)
{
    struct Case {
        const char* text;
        float y;
    };
    const Case cases[] = {
        {nullptr, 0.0f}, {"", 0.0f}, {"down", 0.0f}, {"120", 120.0f},  {"12.5px", 12.5f},
        {"nan", 0.0f},   {"-nan", 0.0f}, {"1e300", FLT_MAX}, {"inf", FLT_MAX}, {"-1e300", -FLT_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sdlfe::shot_list_y(c.text), c.y) << (c.text ? c.text : "(unset)");
    }
}

} // namespace
