// One full run through SDL's software renderer, checked by reading pixels.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <vector>

#include "ui/doc/context.h"
#include "ui/doc/core.h"
#include "ui/doc/element_document.h"
#include "ui/doc/font_test_files.h"
#include "ui/doc/render_interface.h"

namespace {

// Draws with SDL's 2D renderer in straight alpha, as the software renderer
// wants: colours and generated textures are un-premultiplied.
class SdlRender : public doc::RenderInterface {
 public:
  explicit SdlRender(SDL_Renderer* renderer) : renderer_(renderer) {}

  doc::CompiledGeometryHandle CompileGeometry(doc::Span<const doc::Vertex> vertices,
                                              doc::Span<const int> indices) override {
    geometry_[next_] = {vertices, indices};
    return next_++;
  }
  void RenderGeometry(doc::CompiledGeometryHandle handle, doc::Vector2f translation,
                      doc::TextureHandle texture) override {
    const Geometry& g = geometry_.at(handle);
    std::vector<SDL_Vertex> out(g.vertices.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
      const doc::Vertex& v = g.vertices[i];
      const float a = v.colour.alpha;
      const auto straight = [a](doc::byte c) { return a > 0 ? c / a : c / 255.0f; };
      out[i].position = {v.position.x + translation.x, v.position.y + translation.y};
      out[i].color = {straight(v.colour.red), straight(v.colour.green), straight(v.colour.blue), a / 255.0f};
      out[i].tex_coord = {v.tex_coord.x, v.tex_coord.y};
    }
    SDL_RenderGeometry(renderer_, reinterpret_cast<SDL_Texture*>(texture), out.data(), static_cast<int>(out.size()),
                       g.indices.data(), static_cast<int>(g.indices.size()));
  }
  void ReleaseGeometry(doc::CompiledGeometryHandle handle) override { geometry_.erase(handle); }

  // Every picture is a solid green square of 8 x 8 pixels.
  doc::TextureHandle LoadTexture(doc::Vector2i& dimensions, const doc::String&) override {
    SDL_Surface* surface = SDL_CreateSurface(8, 8, SDL_PIXELFORMAT_RGBA32);
    SDL_FillSurfaceRect(surface, nullptr, SDL_MapSurfaceRGBA(surface, 0, 255, 0, 255));
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_DestroySurface(surface);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    dimensions = {8, 8};
    return reinterpret_cast<doc::TextureHandle>(texture);
  }
  doc::TextureHandle GenerateTexture(doc::Span<const doc::byte> source, doc::Vector2i size) override {
    std::vector<doc::byte> pixels(source.begin(), source.end());
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
      const int a = pixels[i + 3];
      for (int c = 0; c < 3 && a > 0; ++c)
        pixels[i + c] = static_cast<doc::byte>(std::min(255, pixels[i + c] * 255 / a));
    }
    SDL_Surface* surface = SDL_CreateSurfaceFrom(size.x, size.y, SDL_PIXELFORMAT_RGBA32, pixels.data(), size.x * 4);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_DestroySurface(surface);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return reinterpret_cast<doc::TextureHandle>(texture);
  }
  void ReleaseTexture(doc::TextureHandle texture) override {
    SDL_DestroyTexture(reinterpret_cast<SDL_Texture*>(texture));
  }
  void EnableScissorRegion(bool enable) override {
    scissor_on_ = enable;
    SDL_SetRenderClipRect(renderer_, enable ? &scissor_ : nullptr);
  }
  void SetScissorRegion(doc::Rectanglei r) override {
    scissor_ = {r.Left(), r.Top(), r.Width(), r.Height()};
    if (scissor_on_) SDL_SetRenderClipRect(renderer_, &scissor_);
  }

 private:
  struct Geometry {
    doc::Span<const doc::Vertex> vertices;
    doc::Span<const int> indices;
  };
  SDL_Renderer* renderer_ = nullptr;
  std::map<doc::CompiledGeometryHandle, Geometry> geometry_;
  doc::CompiledGeometryHandle next_ = 1;
  SDL_Rect scissor_{};
  bool scissor_on_ = false;
};

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

void PrintTo(const Rgb& c, std::ostream* out) { *out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")"; }

TEST(SdlSoftwareRender, DrawsTheDocumentIntoPixels) {
  ASSERT_TRUE(doc::Initialise());
  SDL_Surface* surface = SDL_CreateSurface(200, 120, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(surface, nullptr);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  {
    SdlRender render(renderer);
    const std::span<const std::byte> bytes = test_fonts::mono();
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
    SDL_SetRenderClipRect(renderer, nullptr);
    SDL_FlushRenderer(renderer);

    const auto probe = [&](int x, int y) {
      Uint8 r = 0, g = 0, b = 0, a = 0;
      SDL_ReadSurfacePixel(surface, x, y, &r, &g, &b, &a);
      return Rgb{r, g, b};
    };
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
      if (p.colour == Rgb{128, 128, 128}) {
        EXPECT_NEAR(got.r, 128, 2) << p.what;
        continue;
      }
      EXPECT_EQ(got, p.colour) << p.what << " at " << p.x << "," << p.y;
    }
    // The glyph "I" is a white bar somewhere in its line box.
    int white = 0;
    const doc::Rectanglef box{document->GetElementById("text")->GetAbsoluteOffset(doc::BoxArea::Border),
                              document->GetElementById("text")->GetAbsoluteOffset(doc::BoxArea::Border) +
                                  document->GetElementById("text")->GetBox().GetSize(doc::BoxArea::Border)};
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
    EXPECT_GT(white, 40) << "the glyph is drawn";
    doc::ReleaseRenderManagers(&render);
    doc::Shutdown();
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroySurface(surface);
}

}  // namespace
