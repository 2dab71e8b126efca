/*
 * Builds PNG files in memory for decoder tests from a PngPicture of raw samples. png_bytes checks
 * the sample count, then writes the signature and IHDR, then PLTE and tRNS when given. It filters
 * the rows pass by pass, seven Adam7 passes or one whole-picture pass, with one row counter shared
 * across passes. It then deflates them into IDAT chunks and ends with IEND. zero_png_bytes skips
 * the samples and deflates a buffer of all-zero rows that use filter type 0. Failures are reported
 * through gtest expectations, not thrown.
 */
#include "tests/support/png_maker.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

namespace kv3test {

namespace {

// The image data of a long picture goes into IDAT chunks of at most this.
constexpr std::size_t idat_bytes = 4096;

// Where a pass starts and how far it steps in x and y; the defaults cover every pixel, as the
// single pass of a picture that is not interlaced.
struct Pass {
    int x0 = 0;
    int y0 = 0;
    int dx = 1;
    int dy = 1;
};

// The seven Adam7 passes in order: the first takes pixels (0,0), (8,0), (0,8) and so on; the last
// takes every odd row whole.
constexpr Pass adam7[] = {
    {0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2},
};

// Big-endian, as every PNG length and size is stored: 13 becomes the bytes 00 00 00 0D.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// A chunk is its data length, its four-byte type, its data and a CRC-32 over type and data but not
// the length, so start is taken after the length is put.
void put_chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    put_u32(out, static_cast<std::uint32_t>(crc));
}

// One row of samples packed as the file holds it: small depths most
// significant bits first, 16 bits big-endian.
std::vector<std::uint8_t> pack_row(const PngPicture& picture, const std::vector<std::uint16_t>& row)
{
    std::vector<std::uint8_t> bytes;
    if (picture.bit_depth == 16) {
        for (const std::uint16_t sample : row) {
            bytes.push_back(static_cast<std::uint8_t>(sample >> 8));
            bytes.push_back(static_cast<std::uint8_t>(sample));
        }
        return bytes;
    }
    if (picture.bit_depth == 8) {
        for (const std::uint16_t sample : row) {
            bytes.push_back(static_cast<std::uint8_t>(sample));
        }
        return bytes;
    }
    // At depths 1, 2 and 4 several samples share a byte and a row is rounded up to whole bytes: 5
    // samples at depth 2 fill (5 + 3) / 4 = 2 bytes.
    const int per_byte = 8 / picture.bit_depth;
    bytes.assign((row.size() + static_cast<std::size_t>(per_byte) - 1) / static_cast<std::size_t>(per_byte), 0);
    for (std::size_t i = 0; i < row.size(); ++i) {
        // Slot i % per_byte counts from the high end: at depth 2, slot 0 shifts by 6 and slot 3 by
        // 0.
        const int shift = 8 - picture.bit_depth * (static_cast<int>(i % static_cast<std::size_t>(per_byte)) + 1);
        bytes[i / static_cast<std::size_t>(per_byte)] |= static_cast<std::uint8_t>(row[i] << shift);
    }
    return bytes;
}

// Picks whichever of left, up and up-left is nearest to left + up - up_left, ties going to left
// and then up; left 10, up 20, up_left 15 give p 15 and distances 5, 5, 0, so up_left wins.
int paeth(int left, int up, int up_left)
{
    const int p = left + up - up_left;
    const int pa = std::abs(p - left);
    const int pb = std::abs(p - up);
    const int pc = std::abs(p - up_left);
    if (pa <= pb && pa <= pc) {
        return left;
    }
    return pb <= pc ? up : up_left;
}

// Appends the row filtered with the given type (0 to 4) after its type byte.
void put_filtered(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& row,
                  const std::vector<std::uint8_t>& previous, int type, std::size_t pixel_bytes)
{
    out.push_back(static_cast<std::uint8_t>(type));
    for (std::size_t i = 0; i < row.size(); ++i) {
        // Neighbours are taken byte by byte, one whole pixel back; bytes before the row's start,
        // or above the first row of a pass, count as 0.
        const int left = i >= pixel_bytes ? row[i - pixel_bytes] : 0;
        const int up = previous.empty() ? 0 : previous[i];
        const int up_left = i >= pixel_bytes && !previous.empty() ? previous[i - pixel_bytes] : 0;
        int predicted = 0;
        switch (type) {
        case 1: predicted = left; break;
        case 2: predicted = up; break;
        // Both values are non-negative, so integer division floors the average as the decoder
        // does.
        case 3: predicted = (left + up) / 2; break;
        case 4: predicted = paeth(left, up, up_left); break;
        default: break;
        }
        // The cast wraps the difference modulo 256, matching the decoder's addition modulo 256.
        out.push_back(static_cast<std::uint8_t>(row[i] - predicted));
    }
}

// The filtered rows of the pixels (x0 + i dx, y0 + j dy); nothing when that
// sub-picture is empty.
void put_pass(std::vector<std::uint8_t>& out, const PngPicture& picture, const Pass& pass, int& row_number)
{
    const auto channels = static_cast<std::size_t>(png_channels(picture.colour));
    // Below 8 bits a pixel is less than a byte, so the distance back is held at 1: grey at depth 4
    // gives 1 * 4 / 8 = 0, raised to 1, while truecolour_alpha at 16 gives 8.
    const std::size_t pixel_bytes = std::max<std::size_t>(1, channels * static_cast<std::size_t>(picture.bit_depth) / 8);
    std::vector<std::uint8_t> previous;
    for (int y = pass.y0; y < picture.height; y += pass.dy) {
        std::vector<std::uint16_t> samples;
        for (int x = pass.x0; x < picture.width; x += pass.dx) {
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width)
                                    + static_cast<std::size_t>(x)) * channels;
            samples.insert(samples.end(), picture.samples.begin() + static_cast<std::ptrdiff_t>(at),
                           picture.samples.begin() + static_cast<std::ptrdiff_t>(at + channels));
        }
        // A pass whose start column lies past the width has no pixel in any row, so it adds
        // nothing; for a width of 1, the passes starting at x 4, 2 and 1 are empty.
        if (samples.empty()) {
            return;
        }
        const std::vector<std::uint8_t> row = pack_row(picture, samples);
        // row_number runs across all passes, so filter types go 0, 1, 2, 3, 4, 0 through the whole
        // file without restarting, while previous starts empty in each pass as a decoder expects.
        put_filtered(out, row, previous, row_number++ % 5, pixel_bytes);
        previous = row;
    }
}

} // namespace

int png_channels(PngColour colour)
{
    switch (colour) {
    case PngColour::grey: return 1;
    case PngColour::truecolour: return 3;
    case PngColour::palette: return 1;
    case PngColour::grey_alpha: return 2;
    case PngColour::truecolour_alpha: return 4;
    }
    // Reached only for a value outside the enum's named types.
    return 1;
}

namespace {

// The signature and the header of a picture without a palette.
std::vector<std::uint8_t> png_start(int width, int height, PngColour colour, int bit_depth, bool interlaced)
{
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header, static_cast<std::uint32_t>(height));
    header.push_back(static_cast<std::uint8_t>(bit_depth));
    header.push_back(static_cast<std::uint8_t>(colour));
    // Compression and filter methods are both 0, the only ones PNG defines; interlace 1 selects
    // Adam7.
    header.push_back(0);
    header.push_back(0);
    header.push_back(interlaced ? 1 : 0);
    put_chunk(out, "IHDR", header);
    return out;
}

// The filtered rows deflated into IDAT chunks, then IEND; cut short, only
// half of the first chunk's data.
void png_finish(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& filtered, bool cut_short)
{
    // compressBound leaves room for the worst case; compress2 then shrinks packed_size to the
    // bytes written, in the zlib format that IDAT data uses.
    uLongf packed_size = compressBound(static_cast<uLong>(filtered.size()));
    std::vector<std::uint8_t> packed(packed_size);
    const int packed_ok = compress2(packed.data(), &packed_size, filtered.data(), static_cast<uLong>(filtered.size()), 9);
    // A failed compression is reported to the running test without stopping the function.
    EXPECT_EQ(packed_ok, Z_OK);
    packed.resize(packed_size);

    // The stream is split every idat_bytes: 10000 compressed bytes give chunks of 4096, 4096 and
    // 1808.
    for (std::size_t at = 0; at < packed.size(); at += idat_bytes) {
        const std::size_t end = std::min(packed.size(), at + idat_bytes);
        // The cut file states the first chunk's full length but holds only half its data, with no
        // CRC and no IEND, so a reader runs out of bytes inside that chunk.
        if (cut_short) {
            // The first chunk's length and type, then half of its data.
            put_u32(out, static_cast<std::uint32_t>(end - at));
            out.insert(out.end(), {'I', 'D', 'A', 'T'});
            out.insert(out.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
                       packed.begin() + static_cast<std::ptrdiff_t>(at + (end - at) / 2));
            return;
        }
        put_chunk(out, "IDAT", std::vector<std::uint8_t>(packed.begin() + static_cast<std::ptrdiff_t>(at),
                                                         packed.begin() + static_cast<std::ptrdiff_t>(end)));
    }
    put_chunk(out, "IEND", {});
}

} // namespace

std::vector<std::uint8_t> png_bytes(const PngPicture& picture)
{
    const std::size_t wanted = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)
                               * static_cast<std::size_t>(png_channels(picture.colour));
    // A wrong count fails the test and yields an empty vector rather than reading past the
    // samples.
    EXPECT_EQ(picture.samples.size(), wanted) << "samples of a " << picture.width << " x " << picture.height << " PNG";
    if (picture.samples.size() != wanted) {
        return {};
    }

    std::vector<std::uint8_t> out =
        png_start(picture.width, picture.height, picture.colour, picture.bit_depth, picture.interlaced);
    // PLTE and tRNS sit between IHDR and the image data; the palette's colour triples are laid end
    // to end.
    if (!picture.palette.empty()) {
        std::vector<std::uint8_t> entries;
        for (const auto& entry : picture.palette) {
            entries.insert(entries.end(), entry.begin(), entry.end());
        }
        put_chunk(out, "PLTE", entries);
    }
    if (!picture.palette_alpha.empty()) {
        put_chunk(out, "tRNS", picture.palette_alpha);
    }

    std::vector<std::uint8_t> filtered;
    int row_number = 0;
    if (picture.interlaced) {
        for (const Pass& pass : adam7) {
            put_pass(filtered, picture, pass, row_number);
        }
    } else {
        put_pass(filtered, picture, Pass{}, row_number);
    }
    png_finish(out, filtered, picture.cut_short);
    return out;
}

std::vector<std::uint8_t> zero_png_bytes(int width, int height, PngColour colour, int bit_depth)
{
    std::vector<std::uint8_t> out = png_start(width, height, colour, bit_depth, false);
    // Rows are rounded up to whole bytes: a grey picture 3 wide at depth 1 gives (3 + 7) / 8 = 1
    // byte, so 2 bytes a row with the filter byte.
    const std::size_t row_bytes =
        (static_cast<std::size_t>(width) * static_cast<std::size_t>(png_channels(colour) * bit_depth) + 7) / 8;
    // Each row: the filter type 0 (none), then its zero bytes.
    png_finish(out, std::vector<std::uint8_t>((1 + row_bytes) * static_cast<std::size_t>(height), 0), false);
    return out;
}

void write_png_file(const std::filesystem::path& file, const PngPicture& picture)
{
    const std::vector<std::uint8_t> bytes = png_bytes(picture);
    std::error_code error;
    // Errors are ignored here; if the folder is still missing, opening the file fails and the
    // check below reports it.
    std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close, so a failure while writing the last buffered bytes is caught too.
    EXPECT_TRUE(out) << "cannot write " << file;
}

} // namespace kv3test
