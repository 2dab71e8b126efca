/*
 * Tests the saturating helpers: 64-bit unsigned sums and products stop at the maximum, two text
 * readers clamp numbers out of range instead of refusing them, and a double narrows to a float
 * that is always finite.
 */
#include "orvex/text/saturating.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

namespace {

TEST(Saturating, SumsAndProductsStopAtTheTop)
{
    struct Case {
        std::uint64_t a, b, sum, product;
    };
    // Each case is checked both ways round. UINT64_MAX / 1000 times 1000 still fits, while one
    // more than that times 1000 passes the top and stops at UINT64_MAX; zero times the maximum
    // stays 0.
    const Case cases[] = {
        {0, 0, 0, 0},
        {2, 3, 5, 6},
        {UINT64_MAX, 0, UINT64_MAX, 0},
        {UINT64_MAX, 1, UINT64_MAX, UINT64_MAX},
        {UINT64_MAX - 1, 1, UINT64_MAX, UINT64_MAX - 1},
        {UINT64_MAX / 2 + 1, UINT64_MAX / 2 + 1, UINT64_MAX, UINT64_MAX},
        {UINT64_MAX / 1000, 1000, UINT64_MAX / 1000 + 1000, UINT64_MAX / 1000 * 1000},
        {UINT64_MAX / 1000 + 1, 1000, UINT64_MAX / 1000 + 1001, UINT64_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::add_saturated(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(orvex::add_saturated(c.b, c.a), c.sum) << c.b << " + " << c.a;
        EXPECT_EQ(orvex::multiply_saturated(c.a, c.b), c.product) << c.a << " * " << c.b;
        EXPECT_EQ(orvex::multiply_saturated(c.b, c.a), c.product) << c.b << " * " << c.a;
    }
}

TEST(Saturating, WholeNumbersReadAsPercentDBeginsThem)
{
    struct Case {
        const char* text;
        bool read;
        long long value;
        const char* rest;
    };
    // Leading space is skipped and one sign taken before the digits; a value past either end
    // clamps to LLONG_MAX or LLONG_MIN and the digits are still used up, leaving text at what
    // follows. On refusal the text is left whole, leading space included, and value stays 0.
    const Case cases[] = {
        {"42", true, 42, ""},
        {"  -7x3", true, -7, "x3"},
        {"+12 ", true, 12, " "},
        {"9223372036854775807", true, LLONG_MAX, ""},
        {"9223372036854775808", true, LLONG_MAX, ""},
        {"99999999999999999999999999x1", true, LLONG_MAX, "x1"},
        {"-9223372036854775808", true, LLONG_MIN, ""},
        {"-9223372036854775809", true, LLONG_MIN, ""},
        {"-99999999999999999999999999", true, LLONG_MIN, ""},
        {"000000000000000000000000001", true, 1, ""},
        {"", false, 0, ""},
        {"x300", false, 0, "x300"},
        {"-", false, 0, "-"},
        {"+-3", false, 0, "+-3"},
        {" ", false, 0, " "},
    };
    for (const Case& c : cases) {
        std::string_view text = c.text;
        long long value = 0;
        EXPECT_EQ(orvex::read_saturated(text, value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

TEST(Saturating, DigitRunsOfAnyLengthStopAtTheTop)
{
    struct Case {
        const char* text;
        bool read;
        std::uint64_t value;
    };
    // Only a text made wholly of digits reads: no sign, space, point or exponent. Leading zeros
    // are fine, anything from 2^64 up stops at UINT64_MAX, and a refusal leaves value at 123.
    const Case cases[] = {
        {"0", true, 0},
        {"007", true, 7},
        {"4294967296", true, 4294967296ull},
        {"18446744073709551614", true, UINT64_MAX - 1},
        {"18446744073709551615", true, UINT64_MAX},
        {"18446744073709551616", true, UINT64_MAX},
        {"18446744073709551620", true, UINT64_MAX},
        {"99999999999999999999999999", true, UINT64_MAX},
        {"", false, 123},
        {"-1", false, 123},
        {"+1", false, 123},
        {"1.0", false, 123},
        {"1e3", false, 123},
        {" 1", false, 123},
        {"1 ", false, 123},
    };
    for (const Case& c : cases) {
        std::uint64_t value = 123;
        EXPECT_EQ(orvex::read_digits_saturated(c.text, value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(Saturating, FloatsStayFinite)
{
    struct Case {
        double value;
        float expected;
    };
    // NaN becomes 0; infinities and doubles beyond the float range become plus or minus FLT_MAX,
    // while FLT_MAX itself is kept.
    const Case cases[] = {
        {0.0, 0.0f},
        {12.5, 12.5f},
        {-3.0, -3.0f},
        {NAN, 0.0f},
        {INFINITY, FLT_MAX},
        {-INFINITY, -FLT_MAX},
        {1e300, FLT_MAX},
        {-1e300, -FLT_MAX},
        {static_cast<double>(FLT_MAX), FLT_MAX},
    };
    for (const Case& c : cases) {
        // Floats are compared exactly, so each clamp must give the bound itself.
        EXPECT_EQ(orvex::float_saturated(c.value), c.expected) << c.value;
    }
}

} // namespace
