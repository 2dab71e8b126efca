#ifndef TESTS_ORVEX_SDL_PICTURES_PNG_FIXTURES_H
#define TESTS_ORVEX_SDL_PICTURES_PNG_FIXTURES_H

#include "tests/support/png_maker.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kittest {

struct PngCase {
    std::string name;
    kv3test::PngPicture picture;
};

// A picture of the given kind filled with samples from a fixed seed; a
// palette picture gets a palette of its own, with alphas for about half of
// its entries when with_alpha is set.
kv3test::PngPicture sample_png(int width, int height, kv3test::PngColour colour, int bit_depth, bool interlaced,
                               bool with_alpha = false);

// Every colour type at every bit depth PNG allows, plain and interlaced,
// palettes with and without transparency, at 13 x 11 (odd, so Adam7's passes
// and packed rows end part way), 3 x 2 (some passes empty) and 1 x 1.
std::vector<PngCase> png_cases();

// The picture as a decoder gives it in 8-bit R, G, B, A: grey repeated in
// R, G and B, small depths scaled to 0..255, 16-bit samples cut to their
// high byte, palette entries looked up with their alpha (255 past tRNS).
std::vector<std::uint8_t> expected_rgba(const kv3test::PngPicture& picture);

} // namespace kittest

#endif
