#include "orvex/archive/cooked_sectors.h"
#include "orvex/archive/private/iso_reserved_fields.h"

#include "tests/orvex/archive/archive_test_support.h"
#include "tests/support/raw_sectors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::text_stream;

// Takes one request of `count` bytes; the bytes, or nothing on -1 (`result`
// then holds it).
std::string take(orvex::ByteReader& stream, unsigned long count, long* result = nullptr)
{
    std::string bytes(count, '\0');
    const long got = stream(reinterpret_cast<unsigned char*>(bytes.data()), count);
    if (result != nullptr) {
        *result = got;
    }
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

// Everything until the end, in requests of `count` bytes; false on -1.
bool drain(orvex::ByteReader& stream, unsigned long count, std::string& all)
{
    for (;;) {
        long got = 0;
        const std::string piece = take(stream, count, &got);
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        all += piece;
    }
}

// Three sectors of user data (each sector's bytes distinct) and their raw
// form with 100 bytes of a fourth sector after them.
struct RawImage {
    std::string cooked = test_support::noise(3 * 2048, 7);
    std::string raw(int mode) const { return kv3test::raw_sectors(cooked, mode) + std::string(100, '\x5a'); }
};

TEST(CookedSectors, ServesTheUserDataOfWholeSectorsOnly)
{
    const RawImage image;
    struct Case {
        const char* what;
        int mode;
        int offset;
        std::size_t source_piece;   // bytes the raw stream gives a call
        unsigned long request;      // bytes asked of the adapter a call
    };
    const Case cases[] = {
        {"mode 1 in 1000-byte requests", 1, 16, 1 << 20, 1000},
        {"mode 2 in 1000-byte requests", 2, 24, 1 << 20, 1000},
        {"a trickling source", 1, 16, 7, 4096},
        {"one byte at a time", 2, 24, 1 << 20, 1},
        {"requests larger than the image", 1, 16, 1 << 20, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orvex::ByteReader cooked = orvex::cooked_sectors(text_stream(image.raw(c.mode), c.source_piece), c.offset);
        std::string all;
        ASSERT_TRUE(drain(cooked, c.request, all));
        EXPECT_EQ(all.size(), 3u * 2048);
        EXPECT_EQ(all, image.cooked);
        // The end stays the end.
        EXPECT_EQ(take(cooked, 10), "");
    }
}

TEST(CookedSectors, OneRequestSpansSectors)
{
    const RawImage image;
    orvex::ByteReader cooked = orvex::cooked_sectors(text_stream(image.raw(1)), 16);
    EXPECT_EQ(take(cooked, 0), "");
    // 2048 + 2048 + 904 bytes of three sectors in one answer.
    EXPECT_EQ(take(cooked, 5000), image.cooked.substr(0, 5000));
    EXPECT_EQ(take(cooked, 5000), image.cooked.substr(5000));
    EXPECT_EQ(take(cooked, 5000), "");

    // Copies of the stream share its place.
    orvex::ByteReader first = orvex::cooked_sectors(text_stream(image.raw(1)), 16);
    orvex::ByteReader second = first;
    EXPECT_EQ(take(first, 100), image.cooked.substr(0, 100));
    EXPECT_EQ(take(second, 100), image.cooked.substr(100, 100));
}

TEST(CookedSectors, ASourceFailingInASectorFailsThatRequestAndAfter)
{
    const RawImage image;
    const std::string raw = image.raw(1);
    struct Case {
        const char* what;
        long fail_after;
        bool fail_once;       // the source goes on after its failure
        unsigned long request;
        std::string before;   // what comes before the failure
    };
    const Case cases[] = {
        {"in the first sector", 1000, false, 100, ""},
        {"in the second sector, the first served", 2352 + 1000, false, 2048, image.cooked.substr(0, 2048)},
        // The bytes of the first sector in that request are not counted.
        {"in the second sector, one request over both", 2352 + 1000, false, 3000, ""},
        {"once, in the second sector", 2352 + 1000, true, 2048, image.cooked.substr(0, 2048)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orvex::ByteReader cooked =
            orvex::cooked_sectors(text_stream(raw, 1 << 20, c.fail_after, c.fail_once), 16);
        std::string all;
        long got = 0;
        while (true) {
            const std::string piece = take(cooked, c.request, &got);
            if (got <= 0) {
                break;
            }
            all += piece;
        }
        EXPECT_EQ(got, -1);
        EXPECT_EQ(all, c.before);
        // A sector read halfway never comes out of step later.
        EXPECT_TRUE(take(cooked, 2048, &got).empty());
        EXPECT_EQ(got, -1);
    }
}

// An image of `sectors` sectors of noise with the given volume descriptors
// (type, sector) written at their places.
std::string image_with(std::size_t sectors, const std::vector<std::pair<int, int>>& descriptors)
{
    std::string image = test_support::noise(sectors * 2048, 11);
    for (const auto& [type, sector] : descriptors) {
        image[sector * 2048] = static_cast<char>(type);
        image.replace(sector * 2048 + 1, 5, "CD001");
    }
    return image;
}

// The image with the reserved fields of the descriptor in `sector` zeroed.
std::string cleared(std::string image, int sector)
{
    const std::size_t at = static_cast<std::size_t>(sector) * 2048;
    image[at + 7] = 0;
    image.replace(at + 72, 8, 8, '\0');
    image.replace(at + 88, 32, 32, '\0');
    image[at + 882] = 0;
    image.replace(at + 1395, 2048 - 1395, 2048 - 1395, '\0');
    return image;
}

TEST(ReservedFieldsCleared, ZeroesOnlyThePrimaryDescriptorsReservedBytes)
{
    const std::string short_image = image_with(17, {}).substr(0, 34815);
    std::string short_with_pvd = short_image;
    short_with_pvd[32768] = 1;
    short_with_pvd.replace(32769, 5, "CD001");

    // A primary at 16, a supplementary at 17 passed over, a second primary
    // at 18, the terminator at 19, and a primary-looking one after it.
    const std::string full = image_with(40, {{1, 16}, {2, 17}, {1, 18}, {255, 19}, {1, 20}});
    const std::string no_magic = image_with(40, {{1, 17}});

    struct Case {
        const char* what;
        std::string image;
        std::string served;
    };
    const Case cases[] = {
        {"shorter than the first descriptor", short_with_pvd, short_with_pvd},
        {"no descriptor at 16", no_magic, no_magic},
        {"primaries up to the terminator", full, cleared(cleared(full, 16), 18)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const unsigned long request : {65536ul, 3000ul, 100000ul}) {
            orvex::ByteReader stream = orvex::reserved_fields_cleared(text_stream(c.image, 5000));
            std::string all;
            ASSERT_TRUE(drain(stream, request, all));
            EXPECT_TRUE(all == c.served) << "request " << request;
        }
    }
}

TEST(ReservedFieldsCleared, ASourceThatKeepsFailingIsReportedAfterTheHead)
{
    const std::string image = image_with(40, {{1, 16}, {255, 17}});
    orvex::ByteReader stream = orvex::reserved_fields_cleared(text_stream(image, 1 << 20, 40000));
    std::string all;
    EXPECT_FALSE(drain(stream, 65536, all));
    EXPECT_TRUE(all == cleared(image, 16).substr(0, 40000));

    // An error after the head passes straight through.
    orvex::ByteReader later = orvex::reserved_fields_cleared(text_stream(image, 1 << 20, 70000));
    all.clear();
    EXPECT_FALSE(drain(later, 65536, all));
    EXPECT_TRUE(all == cleared(image, 16).substr(0, 70000));
}

}  // namespace
