// One full run through SDL's software renderer, checked by reading pixels.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/doc/sdl_test_render.h"
#include "ui/doc/context.h"
#include "ui/doc/core.h"
#include "ui/doc/element_document.h"
#include "ui/doc/font_test_files.h"

namespace {

using sdltest::Rgb;
using sdltest::SdlRender;

TEST(SdlSoftwareRender, DrawsTheDocumentIntoPixels) {
  ASSERT_TRUE(doc::Initialise());
  SDL_Surface* surface = SDL_CreateSurface(200, 120, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(surface, nullptr);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  {
    // render lives in the inner block so it outlasts doc::Shutdown and goes before the SDL
    // renderer it wraps.
    SdlRender render(renderer);
    const std::span<const std::byte> bytes = test_fonts::mono();
    // Views the same font bytes as doc::byte for LoadFontFace; "mono" is the family name the body
    // style asks for.
    const doc::Span<const doc::byte> font(reinterpret_cast<const doc::byte*>(bytes.data()), bytes.size());
    ASSERT_TRUE(doc::LoadFontFace(font, "mono", doc::Style::FontStyle::Normal, doc::Style::FontWeight::Normal));
    doc::Context* context = doc::CreateContext("sdl", {200, 120}, &render);
    ASSERT_NE(context, nullptr);
    doc::ElementDocument* document = context->LoadDocumentFromMemory(
        "<rml><head><style>"
        "body { font-family: mono; font-size: 40px; line-height: 48px; width: 200px; height: 120px; }"
        "#panel { position: absolute; left: 10px; top: 10px; width: 60px; height: 40px;"
        "  background-color: #0000ff; border-left-width: 4px; border-left-color: #ffff00; overflow: hidden; }"
        "#spill { width: 200px; height: 200px; background-color: #ff0000; margin-left: 30px; }"
        "#text { position: absolute; left: 100px; top: 0px; color: #ffffff; }"
        "#pic { position: absolute; left: 100px; top: 80px; width: 16px; height: 16px; }"
        "#half { position: absolute; left: 150px; top: 80px; width: 10px; height: 10px;"
        "  background-color: #ffffff; opacity: 0.5; }"
        "</style></head><body>"
        "<div id='panel'><div id='spill'/></div><p id='text'>I</p><img id='pic' src='any.png'/><div id='half'/>"
        "</body></rml>");
    ASSERT_NE(document, nullptr);
    document->Show(doc::ModalFlag::None, doc::FocusFlag::None);
    context->Update();

    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    ASSERT_TRUE(context->Render());
    // Drops any clip rectangle that the document's scissor calls left set on the renderer.
    SDL_SetRenderClipRect(renderer, nullptr);
    // Queued draws reach the surface only after the flush, so all reading comes after it.
    SDL_FlushRenderer(renderer);

    const auto probe = [&](int x, int y) {
      Uint8 r = 0, g = 0, b = 0, a = 0;
      SDL_ReadSurfacePixel(surface, x, y, &r, &g, &b, &a);
      return Rgb{r, g, b};
    };
    // Expected colours follow from the sheet: the yellow left border and blue background of the
    // panel, #spill starting 30 px inside it, and overflow: hidden clipping #spill to the panel,
    // so points below its bottom at y 50 or right of it at x 90 stay black. The green 8 × 8
    // texture shows in the 16 × 16 picture, and 50% white over black gives about 128.
    const struct {
      int x, y;
      Rgb colour;
      const char* what;
    } probes[] = {
        {5, 5, {0, 0, 0}, "nothing drawn"},          {11, 30, {255, 255, 0}, "left border"},
        {20, 30, {0, 0, 255}, "panel background"},   {60, 30, {255, 0, 0}, "child inside the clip"},
        {60, 60, {0, 0, 0}, "child below the clip"}, {90, 30, {0, 0, 0}, "child right of the clip"},
        {108, 88, {0, 255, 0}, "picture"},           {155, 85, {128, 128, 128}, "half opaque white"},
    };
    for (const auto& p : probes) {
      const Rgb got = probe(p.x, p.y);
      // The half-opaque square is checked on red alone, within 2, since the blend may round either
      // way around 128.
      if (p.colour == Rgb{128, 128, 128}) {
        EXPECT_NEAR(got.r, 128, 2) << p.what;
        continue;
      }
      EXPECT_EQ(got, p.colour) << p.what << " at " << p.x << "," << p.y;
    }
    // The glyph "I" is a white bar somewhere in its line box.
    int white = 0;
    // The border box of #text in absolute coordinates, from its offset to offset plus border size.
    const doc::Rectanglef box{document->GetElementById("text")->GetAbsoluteOffset(doc::BoxArea::Border),
                              document->GetElementById("text")->GetAbsoluteOffset(doc::BoxArea::Border) +
                                  document->GetElementById("text")->GetBox().GetSize(doc::BoxArea::Border)};
    // Every near-white pixel right of x 95 must lie inside that box; the threshold of 200 keeps
    // the half-opaque square, at about 128, out of the count.
    for (int y = 0; y < 120; ++y) {
      for (int x = 95; x < 200; ++x) {
        const Rgb c = probe(x, y);
        if (c.r > 200 && c.g > 200 && c.b > 200) {
          ++white;
          EXPECT_TRUE(x >= box.Left() && x < box.Right() && y >= box.Top() && y < box.Bottom())
              << "white at " << x << "," << y;
        }
      }
    }
    // More than 40 white pixels shows that a glyph was drawn, not a stray dot.
    EXPECT_GT(white, 40) << "the glyph is drawn";
    doc::ReleaseRenderManagers(&render);
    doc::Shutdown();
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroySurface(surface);
}

}  // namespace
