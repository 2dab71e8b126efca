#ifndef UI_DOC_FREETYPE_FONT_ENGINE_H
#define UI_DOC_FREETYPE_FONT_ENGINE_H

#include <unordered_map>

#include "ui/doc/font_engine.h"
#include "ui/doc/font_engine_interface.h"
#include "ui/doc/mesh.h"

namespace doc {

// The engine's font engine interface, on FreeType. Glyph atlases become
// textures of the render interface that last drew text.
class FreeTypeFontEngine final : public FontEngineInterface {
 public:
  bool LoadFontFace(Span<const byte> data, int face_index, const String& family, Style::FontStyle style,
                    Style::FontWeight weight, bool fallback_face) override;
  bool LoadFontFile(const String& file_path, int face_index, const String& family, Style::FontStyle style,
                    Style::FontWeight weight, bool fallback_face) override;
  FontFaceHandle GetFontFaceHandle(const String& family, Style::FontStyle style, Style::FontWeight weight,
                                   int size) override;
  const FontMetrics& GetFontMetrics(FontFaceHandle handle) override;
  int GetStringWidth(FontFaceHandle handle, StringView string, const TextShapingContext& text_shaping_context,
                     Character prior_character = Character::Null) override;
  int GenerateString(RenderInterface& render, FontFaceHandle handle, StringView string, Vector2f position,
                     ColourbPremultiplied colour, const TextShapingContext& text_shaping_context,
                     TexturedMeshList& mesh_list) override;
  int GetVersion(FontFaceHandle handle) override;

  // Glyph quads of one atlas page.
  struct PageMesh {
    int page = -1;
    Mesh mesh;
  };
  // The glyph quads of text whose baseline starts at position, added to the
  // meshes of their atlas pages (a page's mesh is added when first used), so
  // that they can be kept and drawn with whatever texture the page has then.
  // Returns the width, as GenerateString does.
  int GeneratePageMeshes(FontFaceHandle handle, StringView string, Vector2f position, ColourbPremultiplied colour,
                         std::vector<PageMesh>& meshes);
  void ReleaseFontResources(RenderInterface& render) override;

  // The atlas textures are made through render from now on.
  void UseRenderInterface(RenderInterface& render);
  // The texture of an atlas page, made through the current render interface.
  TextureHandle PageTexture(int page) { return static_cast<TextureHandle>(fonts_.page_texture(page)); }
  // Forgets the render interface and every texture made through it
  // without releasing them (the host is going away).
  void DetachRenderInterface(RenderInterface& render);
  FontEngine& fonts() { return fonts_; }

 private:
  FontEngine fonts_;
  RenderInterface* render_ = nullptr;
  std::unordered_map<FontFaceHandle, FontMetrics> metrics_;
  int version_ = 0;
};

}  // namespace doc

#endif
