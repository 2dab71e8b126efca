#ifndef TESTS_SUPPORT_PNG_MAKER_H
#define TESTS_SUPPORT_PNG_MAKER_H

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace kv3test {

// PNG colour types.
enum class PngColour : std::uint8_t {
    grey = 0,
    truecolour = 2,
    palette = 3,
    grey_alpha = 4,
    truecolour_alpha = 6,
};

// Samples per pixel of a colour type (a palette index counts as one).
int png_channels(PngColour colour);

// One picture as a PNG file stores it.
struct PngPicture {
    int width = 0;
    int height = 0;
    PngColour colour = PngColour::truecolour_alpha;
    // 1, 2, 4, 8 or 16, as far as the colour type allows.
    int bit_depth = 8;
    // Adam7, the seven passes each filtered on their own.
    bool interlaced = false;
    // Row by row, pixel by pixel, channel by channel: width x height x
    // png_channels samples (palette indexes), each below 2^bit_depth.
    std::vector<std::uint16_t> samples;
    // The palette's colours (PLTE), and the alphas of its first entries
    // (tRNS; none writes no tRNS chunk).
    std::vector<std::array<std::uint8_t, 3>> palette;
    std::vector<std::uint8_t> palette_alpha;
    // Ends the file halfway into its image data: no later byte is written.
    bool cut_short = false;
};

// The file's bytes. Rows take the five filter types in turn, so a decoder
// meets each of them; the image data is split over several IDAT chunks when
// it is long.
std::vector<std::uint8_t> png_bytes(const PngPicture& picture);

// The file of a picture without a palette whose samples are all 0, made
// without going through its samples: quick at any size, and small, as
// zeros deflate well.
std::vector<std::uint8_t> zero_png_bytes(int width, int height, PngColour colour, int bit_depth);

// Writes png_bytes to file, making the folders on the way; the test fails
// when it cannot be written.
void write_png_file(const std::filesystem::path& file, const PngPicture& picture);

} // namespace kv3test

#endif
