#include "png_fixtures.h"

#include <random>

namespace kittest {

namespace {

using kv3test::PngColour;
using kv3test::PngPicture;

std::uint8_t eight_bits(std::uint16_t sample, int bit_depth)
{
    if (bit_depth == 16) {
        return static_cast<std::uint8_t>(sample >> 8);
    }
    return static_cast<std::uint8_t>(sample * 255 / ((1 << bit_depth) - 1));
}

std::string name_of(PngColour colour)
{
    switch (colour) {
    case PngColour::grey: return "grey";
    case PngColour::truecolour: return "truecolour";
    case PngColour::palette: return "palette";
    case PngColour::grey_alpha: return "grey_alpha";
    case PngColour::truecolour_alpha: return "truecolour_alpha";
    }
    return "?";
}

} // namespace

PngPicture sample_png(int width, int height, PngColour colour, int bit_depth, bool interlaced, bool with_alpha)
{
    std::mt19937 random(static_cast<std::uint32_t>(width * 7919 + height * 104729 + bit_depth * 31
                                                   + static_cast<int>(colour) * 7 + (interlaced ? 1 : 0)));
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colour = colour;
    picture.bit_depth = bit_depth;
    picture.interlaced = interlaced;
    std::uint32_t limit = 1u << bit_depth;
    if (colour == PngColour::palette) {
        // Fewer entries than the indexes could name at 8 bits, all of them
        // at smaller depths.
        const std::uint32_t entries = bit_depth == 8 ? 200 : limit;
        for (std::uint32_t i = 0; i < entries; ++i) {
            picture.palette.push_back({static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                                       static_cast<std::uint8_t>(random())});
        }
        if (with_alpha) {
            for (std::uint32_t i = 0; i < entries / 2 + 1 && i < entries; ++i) {
                picture.palette_alpha.push_back(static_cast<std::uint8_t>(random()));
            }
        }
        limit = entries;
    }
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height)
                              * static_cast<std::size_t>(kv3test::png_channels(colour));
    for (std::size_t i = 0; i < count; ++i) {
        picture.samples.push_back(static_cast<std::uint16_t>(random() % limit));
    }
    return picture;
}

std::vector<PngCase> png_cases()
{
    struct Kind {
        PngColour colour;
        std::vector<int> depths;
    };
    const std::vector<Kind> kinds = {
        {PngColour::grey, {1, 2, 4, 8, 16}},
        {PngColour::truecolour, {8, 16}},
        {PngColour::palette, {1, 2, 4, 8}},
        {PngColour::grey_alpha, {8, 16}},
        {PngColour::truecolour_alpha, {8, 16}},
    };
    const int sizes[][2] = {{13, 11}, {3, 2}, {1, 1}};
    std::vector<PngCase> cases;
    for (const Kind& kind : kinds) {
        for (const int depth : kind.depths) {
            for (const bool interlaced : {false, true}) {
                for (const bool with_alpha : {false, true}) {
                    if (with_alpha && kind.colour != PngColour::palette) {
                        continue;
                    }
                    for (const auto& size : sizes) {
                        const std::string name = name_of(kind.colour) + "_" + std::to_string(depth)
                                                 + (with_alpha ? "_trns" : "") + (interlaced ? "_adam7" : "") + "_"
                                                 + std::to_string(size[0]) + "x" + std::to_string(size[1]);
                        cases.push_back({name, sample_png(size[0], size[1], kind.colour, depth, interlaced, with_alpha)});
                    }
                }
            }
        }
    }
    return cases;
}

std::vector<std::uint8_t> expected_rgba(const PngPicture& picture)
{
    std::vector<std::uint8_t> out;
    const auto channels = static_cast<std::size_t>(kv3test::png_channels(picture.colour));
    for (std::size_t at = 0; at + channels <= picture.samples.size(); at += channels) {
        const std::uint16_t* s = &picture.samples[at];
        const int depth = picture.bit_depth;
        switch (picture.colour) {
        case PngColour::grey:
            out.insert(out.end(), {eight_bits(s[0], depth), eight_bits(s[0], depth), eight_bits(s[0], depth), 255});
            break;
        case PngColour::grey_alpha:
            out.insert(out.end(),
                       {eight_bits(s[0], depth), eight_bits(s[0], depth), eight_bits(s[0], depth), eight_bits(s[1], depth)});
            break;
        case PngColour::truecolour:
            out.insert(out.end(), {eight_bits(s[0], depth), eight_bits(s[1], depth), eight_bits(s[2], depth), 255});
            break;
        case PngColour::truecolour_alpha:
            out.insert(out.end(),
                       {eight_bits(s[0], depth), eight_bits(s[1], depth), eight_bits(s[2], depth), eight_bits(s[3], depth)});
            break;
        case PngColour::palette: {
            const auto& entry = picture.palette[s[0]];
            const std::uint8_t alpha = s[0] < picture.palette_alpha.size() ? picture.palette_alpha[s[0]] : 255;
            out.insert(out.end(), {entry[0], entry[1], entry[2], alpha});
            break;
        }
        }
    }
    return out;
}

} // namespace kittest
