#include "tests/orvex/sdl/kit_faces.h"

#include "orvex/sdl/text/font.h"
#include "orvex/sdl/text/font_file.h"
#include "orvex/sdl/text/font_impl.h"
#include "orvex/sdl/text/text_layout.h"

#include "tests/support/ui_test_support.h"

#include <SDL3_ttf/SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using orvex::sdl::Font;
using orvex::sdl::TextKey;

constexpr std::uint32_t white = 0xFFFFFFFFu;

// The smallest box holding every pixel the test counts as ink.
struct Box {
    int left = 1 << 30;
    int top = 1 << 30;
    int right = -1;
    int bottom = -1;
    bool empty() const { return right < left; }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    void add(int x, int y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

// Light on the canvas's black.
Box ink(uitest::Canvas& canvas, int width, int height)
{
    const std::vector<std::uint8_t> pixels = canvas.pixels();
    Box box;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4] > 0) {
                box.add(x, y);
            }
        }
    }
    return box;
}

// What SDL3_ttf draws of the text, unhinted: its ink box.
Box ttf_ink(const std::string& path, int px, const std::string& text)
{
    Box box;
    TTF_Font* font = TTF_OpenFont(path.c_str(), static_cast<float>(px));
    if (!font) {
        ADD_FAILURE() << "SDL3_ttf: " << SDL_GetError();
        return box;
    }
    TTF_SetFontHinting(font, TTF_HINTING_NONE);
    SDL_Surface* surface = TTF_RenderText_Blended(font, text.c_str(), 0, SDL_Color{255, 255, 255, 255});
    TTF_CloseFont(font);
    if (!surface) {
        ADD_FAILURE() << "SDL3_ttf: " << SDL_GetError();
        return box;
    }
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            Uint8 r = 0;
            Uint8 g = 0;
            Uint8 b = 0;
            Uint8 a = 0;
            SDL_ReadSurfacePixel(surface, x, y, &r, &g, &b, &a);
            if (a > 0) {
                box.add(x, y);
            }
        }
    }
    SDL_DestroySurface(surface);
    return box;
}

class FontDrawing : public testing::Test {
protected:
    static constexpr int canvas_width = 640;
    static constexpr int canvas_height = 320;

    void SetUp() override
    {
        ASSERT_TRUE(orvex::sdl::load_font_file(font, kittest::dejavu_sans));
        canvas.clear({0, 0, 0, 255});
    }
    void TearDown() override { font.clear(); }

    Box drawn(const std::string& text, int px, int x, int y, int alignment)
    {
        canvas.clear({0, 0, 0, 255});
        font.draw(canvas.renderer(), text, px, white, x, y, alignment);
        return ink(canvas, canvas_width, canvas_height);
    }

    uitest::Canvas canvas{canvas_width, canvas_height};
    Font font;
};

// Left, centre and right alignment put the texture (one margin column on
// each side included) at x, around x and before x; y is the middle of the
// face's ascent-to-descent box.
TEST_F(FontDrawing, AlignmentPlacesTheTexture)
{
    const int px = 40;
    const int x = 300;
    const int y = 160;
    const Box left = drawn("H", px, x, y, -1);
    const orvex::sdl::TextTexture& texture = font.impl->textures.begin()->second;
    const int w = texture.w;
    // DejaVu's "H" has 201 units of left bearing at 2048 per em.
    EXPECT_EQ(left.left, x + 1 + static_cast<int>(std::floor(201.0 * px / 2048)));
    EXPECT_LT(left.right, x + w);
    const Box centre = drawn("H", px, x, y, 0);
    const int centre_shift = x - static_cast<int>(std::round(x - w / 2.0f));
    EXPECT_EQ(centre.left, left.left - centre_shift);
    EXPECT_EQ(centre.right, left.right - centre_shift);
    for (const int alignment : {1, 7}) {
        const Box right = drawn("H", px, x, y, alignment);
        EXPECT_EQ(right.left, left.left - w);
        EXPECT_EQ(right.right, left.right - w);
        EXPECT_LT(right.right, x);
    }
    for (const int alignment : {-1, -9}) {
        const Box again = drawn("H", px, x, y, alignment);
        EXPECT_EQ(again.left, left.left);
    }
    // The texture's top is y less half the ascent-to-descent height; the
    // baseline row follows ceil(ascent) below it, where "H" stands.
    const float k = px / 2048.0f;
    const int top = static_cast<int>(std::round(y - k * (1901 + 483) * 0.5f));
    const int baseline = top + static_cast<int>(std::ceil(1901 * k));
    EXPECT_NEAR(left.bottom, baseline - 1, 1);
    EXPECT_NEAR(left.top, baseline - std::lround(1493 * k), 1);
    EXPECT_EQ(orvex::sdl::draw_wrapped(font, canvas.renderer(), "", px, white, x, y, 100, -1), 0);
    EXPECT_EQ(orvex::sdl::draw_wrapped(font, canvas.renderer(), "one two\nthree", px, white, x, y, 1000, -1),
              2 * font.line_height(px));
}

TEST_F(FontDrawing, NothingIsDrawnForNoTextOrNoFace)
{
    EXPECT_TRUE(drawn("", 40, 100, 100, -1).empty());
    EXPECT_TRUE(font.impl->textures.empty());
    Font empty;
    canvas.clear({0, 0, 0, 255});
    empty.draw(canvas.renderer(), "Hello", 40, white, 100, 100, -1);
    EXPECT_TRUE(ink(canvas, canvas_width, canvas_height).empty());
    // Colour and alpha come from the word: red in the lowest byte.
    canvas.clear({0, 0, 0, 255});
    font.draw(canvas.renderer(), "IIII", 60, 0xFF0000FFu, 100, 100, -1);
    bool red = false;
    for (int x = 100; x < 200; ++x) {
        const uitest::Rgba c = canvas.at(x, 100);
        red = red || (c.r == 255 && c.g == 0 && c.b == 0);
    }
    EXPECT_TRUE(red);
}

// Glyphs whose boxes leave the text's bitmap (ink left of the first pen,
// accents high up, tails low down) keep their ink: the boxes are within
// 2 pixels of SDL3_ttf's. Bold "Ÿ" at 128 px reaches more than a pixel left
// of the first pen.
TEST_F(FontDrawing, AccentsAndTailsKeepTheirInk)
{
    ASSERT_TRUE(TTF_Init());
    for (const std::string& path : {kittest::dejavu_sans, kittest::dejavu_bold, kittest::heros}) {
        Font face;
        ASSERT_TRUE(orvex::sdl::load_font_file(face, path));
        for (const int px : {48, 128}) {
            for (const std::string text : {"\xC3\x85j", "\xC5\xB8\xC3\xA7", "j\xC3\x85"}) {
                SCOPED_TRACE(path + " " + std::to_string(px) + " " + text);
                canvas.clear({0, 0, 0, 255});
                face.draw(canvas.renderer(), text, px, white, 100, 160, -1);
                const Box ours = ink(canvas, canvas_width, canvas_height);
                const Box theirs = ttf_ink(path, px, text);
                ASSERT_FALSE(ours.empty());
                EXPECT_NEAR(ours.width(), theirs.width(), 2);
                EXPECT_NEAR(ours.height(), theirs.height(), 2);
            }
        }
        face.clear();
    }
    TTF_Quit();
}

// Drawing only the inked parts of a text's texture puts on the target
// exactly what drawing the whole texture does: at scale 1, at scale 2 on a
// renderer scaled by 2, and (drawing the whole texture) at scale 2 on one
// that is not.
TEST_F(FontDrawing, TheInkedPartsDrawWhatTheWholeTextureDraws)
{
    const auto background = [&] {
        SDL_SetRenderScale(canvas.renderer(), 1.0f, 1.0f);
        for (int y = 0; y < canvas_height; y += 4) {
            SDL_SetRenderDrawColor(canvas.renderer(), static_cast<Uint8>(y * 3), 90, static_cast<Uint8>(255 - y / 2), 255);
            const SDL_FRect band{0, static_cast<float>(y), canvas_width, 4};
            SDL_RenderFillRect(canvas.renderer(), &band);
        }
    };
    const std::uint32_t colour = 0xC040A0E0u;
    struct Scales {
        float renderer;
        float font;
    };
    for (const Scales scales : {Scales{1, 1}, Scales{2, 2}, Scales{1, 2}}) {
        font.set_scale(scales.font);
        for (const std::string text : {"Hello, world", "j\xC3\x85 \xC5\xB8\xC3\xA7 gyp", "i  i  i", "....  ,,,,", "W"}) {
            for (const int px : {13, 17, 40}) {
                SCOPED_TRACE(text + " " + std::to_string(px) + " px at " + std::to_string(scales.renderer) + ", "
                             + std::to_string(scales.font));
                background();
                SDL_SetRenderScale(canvas.renderer(), scales.renderer, scales.renderer);
                font.draw(canvas.renderer(), text, px, colour, 50, 70, -1);
                const std::vector<std::uint8_t> parts = canvas.pixels();
                const orvex::sdl::TextTexture* made = font.impl->texture(canvas.renderer(), text, px);
                ASSERT_NE(made, nullptr);
                EXPECT_FALSE(made->ink.empty());
                background();
                SDL_SetRenderScale(canvas.renderer(), scales.renderer, scales.renderer);
                SDL_SetTextureColorMod(made->texture, 0xE0, 0xA0, 0x40);
                SDL_SetTextureAlphaMod(made->texture, 0xC0);
                const float s = scales.font;
                const float top = std::round((70 - px / 2048.0f * (1901 + 483) * 0.5f) * s) / s;
                const SDL_FRect whole{50, top, made->w / s, made->h / s};
                SDL_RenderTexture(canvas.renderer(), made->texture, nullptr, &whole);
                EXPECT_TRUE(parts == canvas.pixels());
            }
        }
    }
    SDL_SetRenderScale(canvas.renderer(), 1.0f, 1.0f);
    font.set_scale(1.0f);
    // A text without ink is cached and draws nothing.
    font.draw(canvas.renderer(), "   ", 20, white, 10, 10, -1);
    ASSERT_EQ(font.impl->textures.count(TextKey{"   ", 20}), 1u);
    EXPECT_TRUE(font.impl->textures.find(TextKey{"   ", 20})->second.ink.empty());
}

TEST_F(FontDrawing, TheLeastRecentTextLeavesAFullCache)
{
    for (int i = 0; i < 256; ++i) {
        font.draw(canvas.renderer(), "text " + std::to_string(i), 12, white, 10, 10, -1);
    }
    EXPECT_EQ(font.impl->textures.size(), 256u);
    // Drawing a cached text makes it the most recent.
    font.draw(canvas.renderer(), "text 0", 12, white, 10, 10, -1);
    EXPECT_EQ(font.impl->recent.front().text, "text 0");
    EXPECT_EQ(font.impl->textures.size(), 256u);
    font.draw(canvas.renderer(), "text 256", 12, white, 10, 10, -1);
    EXPECT_EQ(font.impl->textures.size(), 256u);
    EXPECT_EQ(font.impl->recent.size(), 256u);
    EXPECT_EQ(font.impl->textures.count(TextKey{"text 1", 12}), 0u) << "the least recent leaves";
    EXPECT_EQ(font.impl->textures.count(TextKey{"text 0", 12}), 1u);
    EXPECT_EQ(font.impl->recent.front().text, "text 256");
    // Keys order by size first, then by bytes.
    font.draw(canvas.renderer(), "text 0", 11, white, 10, 10, -1);
    EXPECT_EQ(font.impl->textures.begin()->first.px, 11);
    for (const auto& entry : font.impl->textures) {
        EXPECT_EQ(entry.second.place->text, entry.first.text);
        EXPECT_EQ(entry.second.place->px, entry.first.px);
    }
}

TEST_F(FontDrawing, OnlyARealChangeOfScaleDropsTheCache)
{
    font.draw(canvas.renderer(), "Hello", 20, white, 10, 10, -1);
    const int w = font.impl->textures.begin()->second.w;
    font.set_scale(1.0005f);
    EXPECT_EQ(font.impl->scale, 1.0f);
    EXPECT_EQ(font.impl->textures.size(), 1u);
    font.set_scale(2.0f);
    EXPECT_EQ(font.impl->scale, 2.0f);
    EXPECT_TRUE(font.impl->textures.empty());
    EXPECT_TRUE(font.impl->recent.empty());
    EXPECT_EQ(font.impl->renderer, canvas.renderer());
    font.draw(canvas.renderer(), "Hello", 20, white, 10, 10, -1);
    EXPECT_NEAR(font.impl->textures.begin()->second.w, 2 * w - 2, 2) << "rendered at the physical size";
    for (const float ignored : {0.0f, -1.0f, 2.0009f}) {
        font.set_scale(ignored);
        EXPECT_EQ(font.impl->scale, 2.0f);
        EXPECT_EQ(font.impl->textures.size(), 1u);
    }
}

TEST_F(FontDrawing, ASecondRendererDropsTheFirstOnesTextures)
{
    uitest::Canvas second(200, 100);
    font.draw(canvas.renderer(), "first", 20, white, 10, 30, -1);
    font.draw(canvas.renderer(), "second", 20, white, 10, 30, -1);
    EXPECT_EQ(font.impl->textures.size(), 2u);
    second.clear({0, 0, 0, 255});
    font.draw(second.renderer(), "first", 20, white, 10, 30, -1);
    EXPECT_EQ(font.impl->renderer, second.renderer());
    ASSERT_EQ(font.impl->textures.size(), 1u);
    EXPECT_FALSE(ink(second, 200, 100).empty());
    font.clear();
    EXPECT_EQ(font.impl->renderer, nullptr);
    EXPECT_TRUE(font.impl->textures.empty());
    EXPECT_FALSE(drawn("first", 20, 10, 30, -1).empty());
}

} // namespace
