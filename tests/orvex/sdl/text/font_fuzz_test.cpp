#include "tests/orvex/sdl/kit_faces.h"

#include "orvex/sdl/text/font.h"
#include "orvex/sdl/text/font_impl.h"
#include "orvex/sdl/text/text_layout.h"

#include "tests/support/ui_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using orvex::sdl::Font;

const std::string texts[] = {"AVTo Wa", "\xC3\x85j \xC5\xB8\xC3\xA7 \xC3\xA9", "fi\xEF\xBF\xBD\x01 ~"};

// Everything a window does with a face: load it, measure, kern, wrap, fit
// and draw. The sanitizer build sees any read outside the copy the face
// keeps.
void use(Font& font, SDL_Renderer* renderer, const std::uint8_t* bytes, std::size_t size)
{
    if (!font.load(bytes, size)) {
        return;
    }
    for (const std::string& text : texts) {
        (void)font.width(text, 16);
        (void)font.line_height(16);
        (void)orvex::sdl::wrap_text(font, text, 16, 30);
        (void)orvex::sdl::fit_text(font, text + text, 16, 40, 3);
        font.draw(renderer, text, 24, 0xFFFFFFFFu, 4, 20, -1);
    }
}

struct Table {
    std::string tag;
    std::size_t offset = 0;
    std::size_t length = 0;
};

// The tables the face's set-up, measuring and drawing read, and the
// directory itself.
std::vector<Table> aimed_tables(const std::vector<std::uint8_t>& face)
{
    std::vector<Table> found;
    const std::size_t count = face[4] << 8 | face[5];
    found.push_back({"directory", 0, 12 + 16 * count});
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* record = &face[12 + 16 * i];
        const std::string tag(reinterpret_cast<const char*>(record), 4);
        auto u32 = [](const std::uint8_t* p) {
            return std::size_t{p[0]} << 24 | std::size_t{p[1]} << 16 | std::size_t{p[2]} << 8 | p[3];
        };
        for (const char* wanted : {"cmap", "loca", "glyf", "CFF ", "GPOS", "kern", "hhea", "hmtx", "head", "maxp"}) {
            if (tag == wanted) {
                found.push_back({tag, u32(record + 8), u32(record + 12)});
            }
        }
    }
    return found;
}

class FontFuzz : public testing::TestWithParam<const char*> {
protected:
    std::vector<std::uint8_t> face() const { return kittest::file_bytes(kittest::made_faces() / GetParam()); }

    uitest::Canvas canvas{64, 40};
};

TEST_P(FontFuzz, EveryPrefix)
{
    const std::vector<std::uint8_t> whole = face();
    ASSERT_GT(whole.size(), 1000u);
    Font font;
    int loaded = 0;
    for (std::size_t size = 0; size <= whole.size(); ++size) {
        use(font, canvas.renderer(), whole.data(), size);
        loaded += font.loaded ? 1 : 0;
    }
    EXPECT_TRUE(font.loaded) << "the whole face loads";
    font.clear();
}

// Single bytes changed at random in the tables the layer reads, with a
// fixed seed: every copy loads or not, and is used whole when it loads.
TEST_P(FontFuzz, ChangedBytes)
{
    const std::vector<std::uint8_t> whole = face();
    const std::vector<Table> tables = aimed_tables(whole);
    ASSERT_GE(tables.size(), 7u);
    std::mt19937 random(20240611);
    Font font;
    std::vector<std::uint8_t> copy;
    int loaded = 0;
    for (int round = 0; round < 10000; ++round) {
        copy = whole;
        const Table& table = tables[random() % tables.size()];
        const int changes = 1 + static_cast<int>(random() % 2);
        for (int i = 0; i < changes && table.length > 0; ++i) {
            const std::size_t at = table.offset + random() % table.length;
            // Small numbers, large ones and sign bits break most checks.
            const std::uint8_t values[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, static_cast<std::uint8_t>(random())};
            copy.at(at) = values[random() % 6];
        }
        use(font, canvas.renderer(), copy.data(), copy.size());
        loaded += font.loaded ? 1 : 0;
    }
    EXPECT_GT(loaded, 5000) << "most changes leave a usable face";
    font.clear();
}

INSTANTIATE_TEST_SUITE_P(Faces, FontFuzz, testing::Values("sans.ttf", "heros.otf"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, std::strlen(info.param) - 4);
                         });

} // namespace
