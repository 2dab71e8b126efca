/*
 * Tests Renderer, the engine's drawing back-end over an SDL renderer, by drawing into a 32x32
 * canvas and reading its pixels back. to_sdl_vertex is checked on its own for colour conversion,
 * offset, transform and snapping. The fixture loads pictures from a scratch pictures folder, where
 * a query after the name asks for a width, some names are keyed against black, and an art folder
 * is searched second. Most drawing tests run in both straight and premultiplied modes, as chosen
 * by attach, and expect the same pixels from each.
 */
#include "ui/backends/ui_renderer.h"

#include "tests/support/ui_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using uitest::Rgba;

// Premultiplied white at full alpha, a vertex colour that leaves a texture's colours as they are.
constexpr Rml::ColourbPremultiplied opaque_white = {255, 255, 255, 255};

// The two corners' four vertices in the engine's order (top-left, top-right,
// bottom-right, bottom-left) with two triangles.
struct Quad {
    std::vector<Rml::Vertex> vertices;
    // Two triangles sharing the diagonal from vertex 0 to vertex 2 cover the quad once.
    std::vector<int> indices = {0, 1, 2, 0, 2, 3};
};

// Texture coordinates run from uv0 at the top-left to uv1 at the bottom-right, so a uv1 of {0.5,
// 1} samples the left half of a picture.
Quad quad(float left, float top, float right, float bottom, Rml::ColourbPremultiplied colour,
          Rml::Vector2f uv0 = {0, 0}, Rml::Vector2f uv1 = {1, 1})
{
    Quad q;
    q.vertices = {
        {{left, top}, colour, {uv0.x, uv0.y}},
        {{right, top}, colour, {uv1.x, uv0.y}},
        {{right, bottom}, colour, {uv1.x, uv1.y}},
        {{left, bottom}, colour, {uv0.x, uv1.y}},
    };
    return q;
}

// Compiles, draws at the given translation and releases at once, so each piece of geometry lives
// for one draw only.
void draw(sdlfe::Renderer& renderer, const Quad& q, Rml::TextureHandle texture, Rml::Vector2f at = {0, 0})
{
    const Rml::CompiledGeometryHandle geometry = renderer.CompileGeometry(q.vertices, q.indices);
    renderer.RenderGeometry(geometry, at, texture);
    renderer.ReleaseGeometry(geometry);
}

// Alpha is not compared; a tolerance of 3 absorbs rounding differences between the two blending
// paths.
void expect_near(Rgba got, Rgba want, const std::string& where)
{
    const int tolerance = 3;
    EXPECT_LE(std::abs(got.r - want.r), tolerance) << where << ": red " << int(got.r);
    EXPECT_LE(std::abs(got.g - want.g), tolerance) << where << ": green " << int(got.g);
    EXPECT_LE(std::abs(got.b - want.b), tolerance) << where << ": blue " << int(got.b);
}

const char* mode_name(bool straight)
{
    return straight ? "straight" : "premultiplied";
}

TEST(UiRendererVertex, ColourAndPosition)
{
    // A translation of (0.4, 2.6) that moves the vertex off whole pixels.
    Rml::Matrix4f shift = Rml::Matrix4f::Identity();
    shift(0, 3) = 0.4f;
    shift(1, 3) = 2.6f;
    // Maps x to y and y to twice x, which shows both the order in which the matrix's elements are
    // read and that the offset is added before the matrix applies.
    Rml::Matrix4f swap_axes = Rml::Matrix4f::Identity();
    swap_axes(0, 0) = 0;
    swap_axes(0, 1) = 1;
    swap_axes(1, 0) = 2;
    swap_axes(1, 1) = 0;

    struct Case {
        const char* what;
        Rml::ColourbPremultiplied colour;
        const Rml::Matrix4f* transform;
        bool straight;
        SDL_FColor colour_out;
        SDL_FPoint position_out;
    };
    // Vertex at (1.25, 3.5), translated by (10, 20).
    const Case cases[] = {
        {"premultiplied colour kept", {64, 32, 0, 128}, nullptr, false, {64 / 255.f, 32 / 255.f, 0, 128 / 255.f}, {11.25f, 23.5f}},
        {"straight colour divided by alpha", {64, 32, 0, 128}, nullptr, true, {0.5f, 0.25f, 0, 128 / 255.f}, {11.25f, 23.5f}},
        {"straight alpha 0 divided by 255", {200, 100, 51, 0}, nullptr, true, {200 / 255.f, 100 / 255.f, 0.2f, 0}, {11.25f, 23.5f}},
        {"premultiplied transform not snapped", {0, 0, 0, 255}, &shift, false, {0, 0, 0, 1}, {11.65f, 26.1f}},
        {"straight transform snapped", {0, 0, 0, 255}, &shift, true, {0, 0, 0, 1}, {12.0f, 26.0f}},
        {"straight without transform not snapped", {0, 0, 0, 255}, nullptr, true, {0, 0, 0, 1}, {11.25f, 23.5f}},
        {"matrix in column order", {0, 0, 0, 255}, &swap_axes, false, {0, 0, 0, 1}, {23.5f, 22.5f}},
    };
    // Straight colours 64 and 32 at alpha 128 become 0.5 and 0.25, while alpha 0 falls back to
    // dividing by 255 (51 gives 0.2). With the shift, 11.25 + 0.4 = 11.65 and 23.5 + 2.6 = 26.1,
    // which round to 12 and 26 only in straight mode. With swap_axes, (11.25, 23.5) becomes (23.5,
    // 22.5).
    for (const Case& c : cases) {
        const Rml::Vertex vertex = {{1.25f, 3.5f}, c.colour, {0.25f, 0.75f}};
        const SDL_Vertex out = sdlfe::to_sdl_vertex(vertex, {10, 20}, c.transform ? c.transform->data() : nullptr,
                                                    c.straight);
        EXPECT_FLOAT_EQ(out.color.r, c.colour_out.r) << c.what;
        EXPECT_FLOAT_EQ(out.color.g, c.colour_out.g) << c.what;
        EXPECT_FLOAT_EQ(out.color.b, c.colour_out.b) << c.what;
        EXPECT_FLOAT_EQ(out.color.a, c.colour_out.a) << c.what;
        EXPECT_FLOAT_EQ(out.position.x, c.position_out.x) << c.what;
        EXPECT_FLOAT_EQ(out.position.y, c.position_out.y) << c.what;
        // Texture coordinates pass through untouched in every case.
        EXPECT_FLOAT_EQ(out.tex_coord.x, 0.25f) << c.what;
        EXPECT_FLOAT_EQ(out.tex_coord.y, 0.75f) << c.what;
    }
}

class UiRenderer : public testing::Test {
protected:
    UiRenderer() : canvas(32, 32)
    {
        // Pictures are looked up in the scratch folder's pictures subfolder.
        renderer.set_folder((scratch.path() / "pictures").string());
    }

    std::filesystem::path picture(const std::string& name) const { return scratch.path() / "pictures" / name; }

    // Loads a texture only to learn the size it reports, then releases it at once. The size starts
    // at {-1, -1}, so a failed load that leaves it alone shows up, and expect_texture states
    // whether the load should succeed.
    Rml::Vector2i load(const std::string& source, bool expect_texture = true)
    {
        Rml::Vector2i size = {-1, -1};
        const Rml::TextureHandle texture = renderer.LoadTexture(size, source);
        EXPECT_EQ(texture != 0, expect_texture) << source;
        if (texture) {
            renderer.ReleaseTexture(texture);
        }
        return size;
    }

    uitest::Scratch scratch;
    uitest::Canvas canvas;
    sdlfe::Renderer renderer;
};

TEST_F(UiRenderer, SoftwareRendererDrawsStraight)
{
    // With no mode given, attach on the canvas's renderer chooses straight mode.
    renderer.attach(canvas.renderer());
    EXPECT_TRUE(renderer.straight_mode());
}

TEST_F(UiRenderer, WantedWidthShrinksPictures)
{
    // Each case rewrites p.png at a new size before loading, so the reported size follows the
    // current file.
    renderer.attach(canvas.renderer(), false);
    struct Case {
        std::string source;
        int width;
        int height;
        float scale;
        Rml::Vector2i expected;
    };
    const Case cases[] = {
        {"p.png", 100, 50, 1, {100, 50}},
        {"p.png?0", 40, 20, 1, {1, 1}},
        {"p.png?-5", 40, 20, 1, {1, 1}},
        {"p.png?abc", 40, 20, 1, {1, 1}},
        {"p.png?400", 100, 50, 1, {100, 50}},
        {"p.png?100", 100, 50, 1, {100, 50}},
        {"p.png?50", 100, 50, 1, {50, 25}},
        {"p.png?30", 100, 50, 1, {30, 15}},
        {"p.png?15", 100, 50, 2, {30, 15}},
        {"p.png?13", 52, 20, 1, {13, 5}},
        {"p.png?10", 100, 3, 1, {10, 1}},
        {"p.png?1e300", 100, 50, 1, {100, 50}},
    };
    // The number after the query mark is a wanted width. A value of 0, a negative value or a
    // non-number gives 1x1, and a width at or above the picture's, even 1e300, keeps its size. A
    // smaller width scales the height in proportion: 52x20 at 13 gives 20 * 13 / 52 = 5, and 100x3
    // at 10 gives a height of 0.3 that comes out as 1. The wanted width is multiplied by the
    // scale, so 15 at scale 2 asks for 30.
    for (const Case& c : cases) {
        uitest::write_png(picture("p.png"), c.width, c.height, [](int x, int y) {
            return Rgba{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 90, 255};
        });
        renderer.set_scale(c.scale);
        EXPECT_EQ(load(c.source), c.expected) << c.source << " of " << c.width << "x" << c.height;
    }
}

TEST_F(UiRenderer, PicturesDrawnOnBlackAreKeyed)
{
    renderer.attach(canvas.renderer(), false);
    // A 6x4 block at (5, 2) on black, 20x10 in all.
    const auto block = [](int x, int y) {
        const bool in = x >= 5 && x <= 10 && y >= 2 && y <= 5;
        return in ? Rgba{200, 150, 100, 255} : Rgba{0, 0, 0, 255};
    };
    struct Case {
        const char* what;
        std::string file;
        std::string source;
        std::function<Rgba(int, int)> pixel;
        Rml::Vector2i expected;
    };
    const Case cases[] = {
        {"emblem cropped", "emblem.png", "emblem.png", block, {6, 4}},
        {"emblem cropped before shrinking", "emblem.png", "emblem.png?3", block, {3, 2}},
        {"black emblem unchanged", "emblem.png", "emblem.png", [](int, int) { return Rgba{0, 0, 0, 255}; }, {20, 10}},
        {"emblem dim corner ignored", "emblem.png", "emblem.png",
         [&](int x, int y) { return x == 0 && y == 0 ? Rgba{24, 24, 24, 255} : block(x, y); }, {6, 4}},
        {"emblem bright corner kept", "emblem.png", "emblem.png",
         [&](int x, int y) { return x == 0 && y == 0 ? Rgba{25, 0, 0, 255} : block(x, y); }, {11, 6}},
        {"opaque badge cropped", "badge_kv3.png", "badge_kv3.png", block, {6, 4}},
        {"badge with transparency unchanged", "badge_kv3.png", "badge_kv3.png",
         [&](int x, int y) { return x == 19 && y == 9 ? Rgba{0, 0, 0, 254} : block(x, y); }, {20, 10}},
        {"emblem in a folder unchanged", "art/emblem.png", "art/emblem.png", block, {20, 10}},
        {"other picture unchanged", "card.png", "card.png", block, {20, 10}},
    };
    // Only emblem.png and badge_kv3.png directly in the pictures folder are cropped to their
    // content against black; the same name under art/ and any other name stay 20x10. Cropping
    // comes before the wanted width, so the 6x4 block at ?3 becomes 3x2. A corner whose brightest
    // channel is 24 is ignored, while 25 is kept and stretches the box to (0, 0)..(10, 5), which
    // is 11x6. One pixel at alpha 254 leaves the badge whole, and an all-black emblem has nothing
    // to crop to.
    for (const Case& c : cases) {
        uitest::write_png(picture(c.file), 20, 10, c.pixel);
        EXPECT_EQ(load(c.source), c.expected) << c.what;
    }
}

TEST_F(UiRenderer, ArtFolderIsTheSecondPlaceForPictures)
{
    renderer.attach(canvas.renderer(), false);
    const auto art = scratch.path() / "art";
    // The picture sits outside the pictures folder, so it can only be found through the art
    // folder.
    uitest::write_png(art / "cover.png", 8, 4, [](int, int) { return Rgba{9, 9, 9, 255}; });

    testing::internal::CaptureStdout();
    load("cover.png?12", false);
    // A miss is logged on standard output with the query stripped from the name.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "kv3: launcher: picture cover.png not found\n");

    renderer.set_art_folder(art.string());
    testing::internal::CaptureStdout();
    // The wanted width of 12 is wider than the 8-pixel picture, so the size stays 8x4.
    EXPECT_EQ(load("cover.png?12"), (Rml::Vector2i{8, 4}));
    load("nope.png?12", false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "kv3: launcher: picture nope.png not found\n");
}

TEST_F(UiRenderer, TexturedRectangleBlendsTheSameInBothModes)
{
    // A straight PNG of lime at alpha 128; over white it blends to about 100 * 128 / 255 + 127 =
    // 177, then 227 and 127.
    uitest::write_png(picture("half_lime.png"), 4, 4, [](int, int) { return Rgba{100, 200, 0, 128}; });
    uitest::write_png(picture("blue.png"), 4, 4, [](int, int) { return Rgba{0, 0, 255, 255}; });
    uitest::write_png(picture("two.png"), 4, 2, [](int x, int) {
        return x < 2 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255};
    });
    struct Case {
        const char* what;
        const char* source;
        Rml::ColourbPremultiplied colour;
        Rml::Vector2f uv1;
        Rgba expected;
    };
    const Case cases[] = {
        {"half-transparent picture", "half_lime.png", opaque_white, {1, 1}, {177, 227, 127}},
        {"half opacity", "blue.png", {128, 128, 128, 128}, {1, 1}, {127, 127, 255}},
        {"tinted", "blue.png", {0, 0, 128, 255}, {1, 1}, {0, 0, 128}},
        {"left half of the picture", "two.png", opaque_white, {0.5f, 1}, {255, 0, 0}},
    };
    // The vertex colour multiplies the texture: grey 128 at alpha 128 halves the blue over white
    // to (127, 127, 255), and dark blue 128 tints it to (0, 0, 128).
    for (const bool straight : {true, false}) {
        renderer.attach(canvas.renderer(), straight);
        for (const Case& c : cases) {
            const std::string where = std::string(mode_name(straight)) + ", " + c.what;
            Rml::Vector2i size;
            const Rml::TextureHandle texture = renderer.LoadTexture(size, c.source);
            ASSERT_NE(texture, 0u) << where;
            canvas.clear({255, 255, 255, 255});
            // The quad spans 4..20 and is drawn at an offset of 2, so it covers 6..21 on the
            // canvas; 5 and 23 fall outside it and 20 falls inside.
            draw(renderer, quad(4, 4, 20, 20, c.colour, {0, 0}, c.uv1), texture, {2, 2});
            expect_near(canvas.at(10, 10), c.expected, where + " inside");
            expect_near(canvas.at(7, 7), c.expected, where + " near the corner");
            expect_near(canvas.at(20, 20), c.expected, where + " far corner");
            expect_near(canvas.at(5, 5), {255, 255, 255}, where + " before");
            expect_near(canvas.at(23, 12), {255, 255, 255}, where + " after");
            // Each texture is released before the next one is loaded.
            renderer.ReleaseTexture(texture);
        }
    }
}

TEST_F(UiRenderer, TurnedQuadIsDrawnAsTriangles)
{
    uitest::write_png(picture("green.png"), 4, 4, [](int, int) { return Rgba{0, 255, 0, 255}; });
    // A quarter of pi, which is 45 degrees, with the centre of the turn moved to (16, 16).
    const float turn = std::acos(-1.0f) / 4;
    Rml::Matrix4f matrix = Rml::Matrix4f::Identity();
    matrix(0, 0) = std::cos(turn);
    matrix(0, 1) = -std::sin(turn);
    matrix(1, 0) = std::sin(turn);
    matrix(1, 1) = std::cos(turn);
    matrix(0, 3) = 16;
    matrix(1, 3) = 16;
    for (const bool straight : {true, false}) {
        renderer.attach(canvas.renderer(), straight);
        Rml::Vector2i size;
        const Rml::TextureHandle texture = renderer.LoadTexture(size, "green.png");
        canvas.clear({255, 255, 255, 255});
        renderer.SetTransform(&matrix);
        // The 10x10 quad centred on the origin turns into a diamond whose points lie 5 times the
        // square root of 2, about 7.07, from the centre. (11, 11) is 5 + 5 = 10 away in taxicab
        // distance, so it lies outside.
        draw(renderer, quad(-5, -5, 5, 5, opaque_white), texture);
        // A null matrix drops the transform set above.
        renderer.SetTransform(nullptr);
        const std::string where = mode_name(straight);
        // A diamond around (16, 16) reaching 7 pixels out along the axes.
        expect_near(canvas.at(16, 16), {0, 255, 0}, where + " centre");
        expect_near(canvas.at(16, 10), {0, 255, 0}, where + " top point");
        expect_near(canvas.at(11, 11), {255, 255, 255}, where + " outside the diamond");
        expect_near(canvas.at(20, 20), {255, 255, 255}, where + " outside the diamond");

        // With the transform cleared the same quad sits at the origin.
        canvas.clear({255, 255, 255, 255});
        draw(renderer, quad(0, 0, 6, 6, opaque_white), texture);
        expect_near(canvas.at(3, 3), {0, 255, 0}, where + " untransformed");
        expect_near(canvas.at(16, 16), {255, 255, 255}, where + " untransformed");
        renderer.ReleaseTexture(texture);
    }
}

TEST_F(UiRenderer, ScissorClipsWhileEnabled)
{
    for (const bool straight : {true, false}) {
        renderer.attach(canvas.renderer(), straight);
        const std::string where = mode_name(straight);
        canvas.clear({255, 255, 255, 255});

        renderer.EnableScissorRegion(true);
        // FromCorners with {4, 4} and {8, 10} clips to x 4..7 and y 4..9, so x 8 and y 10 lie
        // outside.
        renderer.SetScissorRegion(Rml::Rectanglei::FromCorners({4, 4}, {8, 10}));
        draw(renderer, quad(0, 0, 32, 32, {0, 255, 0, 255}), 0);
        expect_near(canvas.at(5, 9), {0, 255, 0}, where + " inside");
        expect_near(canvas.at(8, 5), {255, 255, 255}, where + " right of it");
        expect_near(canvas.at(5, 10), {255, 255, 255}, where + " below it");

        // A region set while scissoring is off waits for the next enable.
        renderer.EnableScissorRegion(false);
        renderer.SetScissorRegion(Rml::Rectanglei::FromCorners({20, 20}, {24, 24}));
        draw(renderer, quad(0, 0, 32, 16, {255, 0, 0, 255}), 0);
        expect_near(canvas.at(1, 1), {255, 0, 0}, where + " unclipped");
        renderer.EnableScissorRegion(true);
        draw(renderer, quad(0, 0, 32, 32, {0, 0, 255, 255}), 0);
        expect_near(canvas.at(21, 21), {0, 0, 255}, where + " new region");
        expect_near(canvas.at(1, 1), {255, 0, 0}, where + " outside new region");
        // Scissoring is switched off before the next mode's pass starts.
        renderer.EnableScissorRegion(false);
    }
}

TEST_F(UiRenderer, UntexturedGeometryBlendsTheSameInBothModes)
{
    for (const bool straight : {true, false}) {
        renderer.attach(canvas.renderer(), straight);
        canvas.clear({255, 255, 255, 255});
        // Black at half opacity, premultiplied.
        draw(renderer, quad(0, 0, 16, 16, {0, 0, 0, 128}), 0);
        // Half-transparent black over white leaves about 127 in each channel in either mode.
        expect_near(canvas.at(8, 8), {127, 127, 127}, mode_name(straight));
    }
}

TEST_F(UiRenderer, GeneratedTexturesArePremultipliedBytes)
{
    // 2x2 of white at half alpha, premultiplied, as a font atlas hands it.
    const std::vector<Rml::byte> bytes(2 * 2 * 4, 128);
    for (const bool straight : {true, false}) {
        renderer.attach(canvas.renderer(), straight);
        // The bytes are read as premultiplied RGBA, four to a pixel.
        const Rml::TextureHandle texture = renderer.GenerateTexture(bytes, {2, 2});
        ASSERT_NE(texture, 0u);
        EXPECT_EQ(bytes, std::vector<Rml::byte>(16, 128)) << "the engine's bytes are left alone";
        canvas.clear({0, 0, 255, 255});
        draw(renderer, quad(0, 0, 16, 16, opaque_white), texture);
        // White at half alpha over blue gives (128, 128, 255).
        expect_near(canvas.at(8, 8), {128, 128, 255}, mode_name(straight));
        renderer.ReleaseTexture(texture);
    }
    // 15 bytes are one short of the 2 * 2 * 4 = 16 needed; sides of zero or below are refused too,
    // each with a null handle.
    EXPECT_EQ(renderer.GenerateTexture(Rml::Span<const Rml::byte>(bytes.data(), 15), {2, 2}), 0u);
    EXPECT_EQ(renderer.GenerateTexture(bytes, {0, 2}), 0u);
    EXPECT_EQ(renderer.GenerateTexture(bytes, {-2, -2}), 0u);
}

} // namespace
