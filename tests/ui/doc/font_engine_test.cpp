/*
 * Checks a font engine that registers faces from raw font bytes by family, style and weight, hands
 * out a handle per pixel size, measures text with kerning, and places glyph quads on atlas pages
 * that a host turns into textures. Handle 0 means no face: lookups return it on failure, and the
 * other calls answer it with zero. The fixture registers weights 400 and 700 of one family, so
 * lookups can be checked for the nearest weight. Measuring alone fills no atlas page. Drawing
 * does, and page_texture uploads a page through the host's create callback, releasing the older
 * texture once the page has gained glyphs.
 */
#include "ui/doc/font_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "ui/doc/font_test_files.h"

namespace {

using doc::FontFaceStyle;

class FontEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    // The trailing false registers ordinary faces; true makes a face a fallback whose glyphs faces
    // of other families can borrow.
    ASSERT_TRUE(engine.load_face(test_fonts::sans(), "Sans", FontFaceStyle::Normal, 400, false));
    ASSERT_TRUE(engine.load_face(test_fonts::sans_bold(), "Sans", FontFaceStyle::Normal, 700, false));
  }
  doc::FontEngine engine;
};

TEST_F(FontEngineTest, RefusesBytesThatAreNoFont) {
  const std::vector<std::byte> junk(1000, std::byte{7});
  EXPECT_FALSE(engine.load_face(junk, "junk", FontFaceStyle::Normal, 400, false));
  EXPECT_FALSE(engine.load_face({}, "junk", FontFaceStyle::Normal, 400, false));
  // A failed load must leave nothing registered under the family, so the lookup finds no face.
  EXPECT_EQ(engine.face("junk", FontFaceStyle::Normal, 400, 16), 0u);
}

TEST_F(FontEngineTest, FindsFacesByFamilyStyleAndWeight) {
  EXPECT_EQ(engine.face("Serif", FontFaceStyle::Normal, 400, 16), 0u);
  // A size of 0 gets no face even for a known family, while family names match regardless of case.
  EXPECT_EQ(engine.face("sans", FontFaceStyle::Normal, 400, 0), 0u);
  const doc::FaceHandle regular = engine.face("sans", FontFaceStyle::Normal, 400, 16);
  const doc::FaceHandle bold = engine.face("SANS", FontFaceStyle::Normal, 700, 16);
  ASSERT_NE(regular, 0u);
  ASSERT_NE(bold, 0u);
  EXPECT_NE(regular, bold);
  // 300 lies 100 from 400 and 400 from 700, so the regular face wins; 600 lies 200 from 400 and
  // 100 from 700, so the bold one does.
  EXPECT_EQ(engine.face("Sans", FontFaceStyle::Normal, 300, 16), regular);
  EXPECT_EQ(engine.face("Sans", FontFaceStyle::Normal, 600, 16), bold);
  // No italic face registered: the nearest weight of the other style.
  EXPECT_EQ(engine.face("Sans", FontFaceStyle::Italic, 400, 16), regular);
  EXPECT_EQ(engine.face("Sans", FontFaceStyle::Normal, 400, 16), regular) << "sizes are kept";
  // Shows the two handles reach different font data, not one face under two names.
  EXPECT_GT(engine.string_width(bold, "Bold words"), engine.string_width(regular, "Bold words"));
}

TEST_F(FontEngineTest, MetricsScaleWithThePixelSize) {
  // DejaVu Sans: ascender 1901, descender -483, line gap total 2384 units of 2048.
  for (int size : {10, 16, 32}) {
    const doc::FaceMetrics& m = engine.metrics(engine.face("Sans", FontFaceStyle::Normal, 400, size));
    EXPECT_EQ(m.size, size);
    // At 16 px: line spacing 16 × 2384 / 2048 = 18.625, ascent ≈ 14.85, descent ≈ 3.77, the
    // descent expected as a positive distance below the baseline.
    EXPECT_NEAR(m.line_spacing, size * 2384.0 / 2048.0, 0.1) << size;
    EXPECT_NEAR(m.ascent, size * 1901.0 / 2048.0, 0.1) << size;
    EXPECT_NEAR(m.descent, size * 483.0 / 2048.0, 0.1) << size;
    EXPECT_GT(m.x_height, 0.4f * size);
    EXPECT_LT(m.x_height, 0.6f * size);
  }
  // 18.625 rounds to 19.
  EXPECT_EQ(std::lround(engine.metrics(engine.face("Sans", FontFaceStyle::Normal, 400, 16)).line_spacing), 19);
  EXPECT_EQ(engine.metrics(0).line_spacing, 0.0f);
}

TEST_F(FontEngineTest, MeasuresWithKerningAndReplacesBadBytes) {
  const doc::FaceHandle face = engine.face("Sans", FontFaceStyle::Normal, 400, 32);
  EXPECT_EQ(engine.string_width(face, ""), 0);
  EXPECT_EQ(engine.string_width(0, "text"), 0);
  const int a = engine.string_width(face, "A");
  const int v = engine.string_width(face, "V");
  EXPECT_LT(engine.string_width(face, "AV"), a + v) << "the pair is kerned";
  // The third argument is the character before the run, so text measured in pieces still gets the
  // kerning across the split.
  EXPECT_LT(engine.string_width(face, "V", 'A'), v) << "kerned against the prior character";
  // With no kerning pair between a and b, the two widths add up exactly.
  EXPECT_EQ(engine.string_width(face, "ab"), engine.string_width(face, "a") + engine.string_width(face, "b"));
  const int replacement = engine.string_width(face, "\xEF\xBF\xBD");
  EXPECT_GT(replacement, 0);
  // A lone 0xFF byte is not valid UTF-8 and counts as one replacement character.
  EXPECT_EQ(engine.string_width(face, "\xFF"), replacement);
  // The overlong two-byte form is refused byte by byte: two replacements, not one.
  EXPECT_EQ(engine.string_width(face, "\xC0\xAF"), 2 * replacement);
  // A character no face has is drawn as the replacement character.
  EXPECT_EQ(engine.string_width(face, "\xF3\xA0\x80\x80"), replacement);
  EXPECT_EQ(engine.string_width(face, "\xC2\xA0"), engine.string_width(face, " ")) << "no-break space";
}

TEST_F(FontEngineTest, FallbackFacesLendMissingGlyphs) {
  // DejaVu Sans Mono has no U+01C4 (DZ with caron); DejaVu Sans has.
  const std::string dz = "\xC7\x84";
  doc::FontEngine mono_only;
  ASSERT_TRUE(mono_only.load_face(test_fonts::mono(), "mono", FontFaceStyle::Normal, 400, false));
  const doc::FaceHandle alone = mono_only.face("mono", FontFaceStyle::Normal, 400, 20);
  const int replacement = mono_only.string_width(alone, "\xEF\xBF\xBD");
  EXPECT_EQ(mono_only.string_width(alone, dz), replacement);

  // Registered with the fallback flag under another family, the sans face lends its glyphs to the
  // mono face; the handle taken before this registration benefits too, so fallbacks are consulted
  // when measuring.
  ASSERT_TRUE(mono_only.load_face(test_fonts::sans(), "other", FontFaceStyle::Normal, 400, true));
  const int lent = mono_only.string_width(alone, dz);
  // The borrowed glyph is scaled to the requesting size and matches the sans face asked for
  // directly at 20 px.
  EXPECT_EQ(lent, engine.string_width(engine.face("Sans", FontFaceStyle::Normal, 400, 20), dz));
  EXPECT_NE(lent, replacement);
}

TEST_F(FontEngineTest, MeasuringPutsNothingInTheAtlas) {
  // Fitting text tries many sizes; only what is drawn takes atlas room.
  for (int size = 8; size < 60; ++size) {
    // Fifty-two sizes, 8 to 59, each get a handle and a measurement.
    engine.string_width(engine.face("Sans", FontFaceStyle::Normal, 400, size), "Fitting a label");
  }
  EXPECT_EQ(engine.atlas().page_count(), 0);
  engine.rasterise(engine.face("Sans", FontFaceStyle::Normal, 400, 20), "Drawn");
  EXPECT_EQ(engine.atlas().page_count(), 1);
}

// Holds a copy of each uploaded page; the width lets rows be indexed.
struct Texture {
  std::vector<std::uint8_t> pixels;
  int width = 0;
};

TEST_F(FontEngineTest, HandsGlyphPagesToTheHost) {
  std::map<std::uintptr_t, Texture> live;
  // Handles start at 1 since the test treats 0 as no texture.
  std::uintptr_t next = 1;
  int released = 0;
  // The first callback receives a page's RGBA pixels, w × h × 4 bytes, and returns the handle that
  // stands for it; the second is told which handle to release.
  engine.set_texture_host({[&](const std::uint8_t* rgba, int w, int h) {
                             live[next].pixels.assign(rgba, rgba + w * h * 4);
                             live[next].width = w;
                             return next++;
                           },
                           [&](std::uintptr_t handle) {
                             live.erase(handle);
                             ++released;
                           }});
  const doc::FaceHandle face = engine.face("Sans", FontFaceStyle::Normal, 400, 24);
  std::vector<doc::GlyphQuad> quads;
  const int width = engine.place_string(face, "Hi there", 10, 50, quads);
  EXPECT_EQ(width, engine.string_width(face, "Hi there"));
  ASSERT_EQ(quads.size(), 7u) << "the space has no picture";
  // The quad's left edge is the pen origin 10 plus H's left bearing of 2 px at this size.
  EXPECT_EQ(quads[0].x0, 10 + 2) << "H starts after its left bearing";
  EXPECT_LT(quads[0].y0, 50);
  EXPECT_EQ(quads[0].y1, 50) << "H sits on the baseline";

  // The first request uploads the page through the create callback.
  const std::uintptr_t texture = engine.page_texture(quads[0].page);
  ASSERT_NE(texture, 0u);
  EXPECT_EQ(engine.page_texture(quads[0].page), texture) << "unchanged page is not handed again";
  // The H's picture: opaque white, premultiplied, inside its slot.
  const Texture& page = live.at(texture);
  // u0 times the page width is the slot's left column, and one more steps inside the glyph's edge;
  // the row is taken midway between v0 and v1.
  const int x = static_cast<int>((quads[0].u0 * page.width)) + 1;
  const int y = static_cast<int>((quads[0].v0 + quads[0].v1) / 2 * page.width);
  const std::uint8_t* pixel = &page.pixels[(y * page.width + x) * 4];
  EXPECT_EQ(pixel[3], 255);
  EXPECT_EQ(pixel[0], pixel[3]);

  quads.clear();
  // Placing Q adds a glyph to the page, so the next page_texture uploads it again and releases the
  // older texture.
  engine.place_string(face, "Q", 0, 0, quads);
  const std::uintptr_t again = engine.page_texture(quads[0].page);
  EXPECT_NE(again, texture) << "a page with a new glyph is handed again";
  EXPECT_EQ(released, 1);
  EXPECT_EQ(live.size(), 1u);

  // forget_textures drops the held handles without calling release, so the next request uploads a
  // fresh texture.
  engine.forget_textures();
  EXPECT_NE(engine.page_texture(quads[0].page), again);
  EXPECT_EQ(released, 1) << "forgotten textures are not released twice";
  // release_textures hands the texture uploaded after forgetting to the release callback.
  engine.release_textures();
  EXPECT_EQ(released, 2);
}

}  // namespace
