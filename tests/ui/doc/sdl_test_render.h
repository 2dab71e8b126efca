/*
 * Adapts SDL's 2D renderer to the document render interface for tests, and gives the tests an Rgb
 * pixel type they compare and print. CompileGeometry stores vertex and index spans under a
 * counting handle; RenderGeometry looks them up, adds the translation, converts colours to
 * straight alpha and passes them to SDL_RenderGeometry. Texture handles are SDL_Texture pointers:
 * LoadTexture ignores its source and makes a green square, while GenerateTexture un-premultiplies
 * the given pixels. Scissor calls map onto the renderer's clip rectangle, with the last rectangle
 * kept so enabling and setting it can come in either order.
 */
#ifndef TESTS_UI_DOC_SDL_TEST_RENDER_H
#define TESTS_UI_DOC_SDL_TEST_RENDER_H

#include <SDL3/SDL.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <vector>

#include "ui/doc/render_interface.h"

namespace sdltest {

// Draws with SDL's 2D renderer in straight alpha, as the software renderer
// wants: colours and generated textures are un-premultiplied.
class SdlRender : public doc::RenderInterface {
 public:
  explicit SdlRender(SDL_Renderer* renderer) : renderer_(renderer) {}

  // Handles start at 1 and count up by one per call; the stored spans are read again at each
  // RenderGeometry until ReleaseGeometry erases them.
  doc::CompiledGeometryHandle CompileGeometry(doc::Span<const doc::Vertex> vertices,
                                              doc::Span<const int> indices) override {
    geometry_[next_] = {vertices, indices};
    return next_++;
  }
  void RenderGeometry(doc::CompiledGeometryHandle handle, doc::Vector2f translation,
                      doc::TextureHandle texture) override {
    // at() throws std::out_of_range for a handle that was never compiled or was already released.
    const Geometry& g = geometry_.at(handle);
    std::vector<SDL_Vertex> out(g.vertices.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
      const doc::Vertex& v = g.vertices[i];
      const float a = v.colour.alpha;
      // Incoming colours are premultiplied, so each channel is divided by alpha: red 64 at alpha
      // 128 gives 64 / 128 = 0.5. With alpha 0 the channel is only scaled to the 0–1 range.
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
    // Undoes premultiplication for each RGBA pixel: 64 at alpha 128 becomes 64 × 255 / 128 = 127,
    // capped at 255; pixels with alpha 0 are left as they are.
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
      const int a = pixels[i + 3];
      for (int c = 0; c < 3 && a > 0; ++c)
        pixels[i + c] = static_cast<doc::byte>(std::min(255, pixels[i + c] * 255 / a));
    }
    // The surface borrows pixels with a row pitch of 4 bytes per pixel, and it is destroyed once
    // the texture has been made from it.
    SDL_Surface* surface = SDL_CreateSurfaceFrom(size.x, size.y, SDL_PIXELFORMAT_RGBA32, pixels.data(), size.x * 4);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_DestroySurface(surface);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return reinterpret_cast<doc::TextureHandle>(texture);
  }
  void ReleaseTexture(doc::TextureHandle texture) override {
    SDL_DestroyTexture(reinterpret_cast<SDL_Texture*>(texture));
  }
  // Enabling applies the last stored rectangle, and SetScissorRegion pushes a new one only while
  // enabled, so the two calls may come in either order.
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

// A pixel as the tests compare it; alpha left out.
struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// gtest calls PrintTo to show an Rgb as rgb(r, g, b) in failure messages.
inline void PrintTo(const Rgb& c, std::ostream* out) { *out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")"; }

}  // namespace sdltest

#endif
