#ifndef TESTS_UI_DOC_RECORDING_RENDER_H
#define TESTS_UI_DOC_RECORDING_RENDER_H

#include <map>
#include <string>
#include <vector>

#include "ui/doc/render_interface.h"

// A render interface that keeps every call, for exact checks of what the
// engine draws.
class RecordingRender : public doc::RenderInterface {
 public:
  struct Draw {
    std::vector<doc::Vertex> vertices;
    std::vector<int> indices;
    doc::Vector2f translation;
    doc::TextureHandle texture = 0;
    bool scissor_on = false;
    doc::Rectanglei scissor;
    // Bounds of the vertices after translation.
    doc::Rectanglef Bounds() const;
  };
  struct Texture {
    std::string source;  // empty for generated ones
    doc::Vector2i size;
    std::vector<unsigned char> pixels;
  };

  // Sizes of the pictures LoadTexture knows, by source text.
  std::map<std::string, doc::Vector2i> pictures;

  // SaveLayerAsTexture answers with a texture whose source is "[saved]"
  // and whose size is the scissor region's; without this it answers 0.
  bool saves_layers = false;

  std::vector<Draw> draws;
  std::vector<std::string> loads;
  std::map<doc::TextureHandle, Texture> textures;
  int generated = 0;
  int released_textures = 0;
  int live_geometry = 0;
  int compiled = 0;
  int saved = 0;

  doc::CompiledGeometryHandle CompileGeometry(doc::Span<const doc::Vertex> vertices,
                                              doc::Span<const int> indices) override;
  void RenderGeometry(doc::CompiledGeometryHandle geometry, doc::Vector2f translation,
                      doc::TextureHandle texture) override;
  void ReleaseGeometry(doc::CompiledGeometryHandle geometry) override;
  doc::TextureHandle LoadTexture(doc::Vector2i& dimensions, const doc::String& source) override;
  doc::TextureHandle GenerateTexture(doc::Span<const doc::byte> source, doc::Vector2i dimensions) override;
  void ReleaseTexture(doc::TextureHandle texture) override;
  doc::TextureHandle SaveLayerAsTexture() override;
  void EnableScissorRegion(bool enable) override;
  void SetScissorRegion(doc::Rectanglei region) override;

  // Draws whose texture was loaded from the source.
  std::vector<const Draw*> DrawsOf(const std::string& source) const;
  // Untextured draws.
  std::vector<const Draw*> PlainDraws() const;
  // Draws with a generated (glyph) texture.
  std::vector<const Draw*> TextDraws() const;
  // Draws of saved layers.
  std::vector<const Draw*> SavedDraws() const { return DrawsOf("[saved]"); }

 private:
  struct Geometry {
    std::vector<doc::Vertex> vertices;
    std::vector<int> indices;
  };
  std::map<doc::CompiledGeometryHandle, Geometry> geometry_;
  doc::CompiledGeometryHandle next_geometry_ = 1;
  doc::TextureHandle next_texture_ = 1;
  bool scissor_on_ = false;
  doc::Rectanglei scissor_;
};

#endif
