// Font faces, their metrics, text measuring and the geometry of drawn text.
#ifndef UI_DOC_FONT_ENGINE_INTERFACE_H
#define UI_DOC_FONT_ENGINE_INTERFACE_H

#include "ui/doc/style.h"
#include "ui/doc/types.h"

namespace doc {

class RenderInterface;

struct FontMetrics {
  int size = 0;  // the pixel size the face was asked for
  float ascent = 0.0f;
  float descent = 0.0f;
  float line_spacing = 0.0f;  // baseline to baseline
  float x_height = 0.0f;
  float underline_position = 0.0f;
  float underline_thickness = 0.0f;
};

struct TextShapingContext {
  String language;
  float letter_spacing = 0.0f;
};

// Code points; Null means "no character".
enum class Character : char32_t { Null = 0, Replacement = 0xFFFD };

// Text drawn as textured quads: one mesh per glyph atlas texture.
struct TexturedMesh {
  std::vector<Vertex> vertices;
  std::vector<int> indices;
  TextureHandle texture = 0;
};
using TexturedMeshList = std::vector<TexturedMesh>;

class FontEngineInterface {
 public:
  virtual ~FontEngineInterface();

  // The bytes must stay alive as long as the engine uses the face.
  virtual bool LoadFontFace(Span<const byte> data, int face_index, const String& family, Style::FontStyle style,
                            Style::FontWeight weight, bool fallback_face) = 0;
  // The same for a font file, which must stay unchanged while the engine
  // runs: it is read where and when the engine needs it, not copied whole.
  virtual bool LoadFontFile(const String& file_path, int face_index, const String& family, Style::FontStyle style,
                            Style::FontWeight weight, bool fallback_face) = 0;
  // 0 when no face of the family is loaded (fallback faces are tried last).
  virtual FontFaceHandle GetFontFaceHandle(const String& family, Style::FontStyle style, Style::FontWeight weight,
                                           int size) = 0;
  virtual const FontMetrics& GetFontMetrics(FontFaceHandle handle) = 0;
  // Width in pixels of UTF-8 text (invalid bytes measure as U+FFFD), with
  // kerning against prior_character.
  virtual int GetStringWidth(FontFaceHandle handle, StringView string, const TextShapingContext& text_shaping_context,
                             Character prior_character = Character::Null) = 0;
  // Glyph quads for text whose baseline starts at position; the atlas
  // textures are made through render. Returns the width drawn.
  virtual int GenerateString(RenderInterface& render, FontFaceHandle handle, StringView string, Vector2f position,
                             ColourbPremultiplied colour, const TextShapingContext& text_shaping_context,
                             TexturedMeshList& mesh_list) = 0;
  // Changes whenever a face is added, so callers can drop measurements.
  virtual int GetVersion(FontFaceHandle handle) = 0;
  // Drops glyph atlases made through render; they are made again on use.
  virtual void ReleaseFontResources(RenderInterface& render) = 0;
};

}  // namespace doc

#endif
