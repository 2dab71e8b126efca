/*
 * Parses the screenshot run's environment texts. shot_size reads a width, then an optional height
 * after an 'x', with saturating reads, and clamps each side. shot_list_y reads a decimal with
 * strtod.
 */
#include "ui/run/shot_size.h"

#include "orvex/text/saturating.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace sdlfe {

namespace {

constexpr long long smallest_side = 64;
constexpr long long largest_side = 8192;

int side(long long number)
{
    return static_cast<int>(std::clamp(number, smallest_side, largest_side));
}

} // namespace

ShotSize shot_size(const char* text)
{
    ShotSize size;
    if (text == nullptr) {
        return size;
    }
    std::string_view rest = text;
    long long number = 0;
    if (!orvex::read_saturated(rest, number)) {
        return size;
    }
    size.width = side(number);
    // A text such as "1280" with no 'x' sets only the width and keeps the default height of 480.
    if (!rest.starts_with('x')) {
        return size;
    }
    rest.remove_prefix(1);
    if (orvex::read_saturated(rest, number)) {
        size.height = side(number);
    }
    return size;
}

float shot_list_y(const char* text)
{
    if (text == nullptr) {
        return 0.0f;
    }
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // strtod leaving end at text means no number was read, so 0 comes back.
    return end == text ? 0.0f : orvex::float_saturated(value);
}

} // namespace sdlfe
