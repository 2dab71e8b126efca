/*
 * Adapts FontEngine to FontEngineInterface: styles and weights are converted, face handles pass
 * through unchanged, and a version counter goes up on each face added. Drawing places glyph quads,
 * groups them into one mesh per atlas page, then merges those into the caller's list by texture.
 * Atlas textures are made and released through the RenderInterface that drew last, set by
 * UseRenderInterface.
 */
#include "ui/doc/freetype_font_engine.h"

#include <algorithm>

#include "ui/doc/mesh.h"
#include "ui/doc/render_interface.h"

namespace doc {

namespace {
FontFaceStyle ToFaceStyle(Style::FontStyle style) {
  return style == Style::FontStyle::Italic ? FontFaceStyle::Italic : FontFaceStyle::Normal;
}
// Auto counts as 400; any other weight is taken as its numeric value.
int ToWeight(Style::FontWeight weight) { return weight == Style::FontWeight::Auto ? 400 : static_cast<int>(weight); }
}  // namespace

bool FreeTypeFontEngine::LoadFontFace(Span<const byte> data, int face_index, const String& family,
                                      Style::FontStyle style, Style::FontWeight weight, bool fallback_face) {
  const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data.data()), data.size());
  if (!fonts_.load_face(bytes, family, ToFaceStyle(style), ToWeight(weight), fallback_face, face_index)) {
    return false;
  }
  // Only a successful load moves the version, so a failed load leaves cached measurements valid.
  ++version_;
  return true;
}

bool FreeTypeFontEngine::LoadFontFile(const String& file_path, int face_index, const String& family,
                                      Style::FontStyle style, Style::FontWeight weight, bool fallback_face) {
  if (!fonts_.load_face_file(file_path, family, ToFaceStyle(style), ToWeight(weight), fallback_face, face_index)) {
    return false;
  }
  ++version_;
  return true;
}

FontFaceHandle FreeTypeFontEngine::GetFontFaceHandle(const String& family, Style::FontStyle style,
                                                     Style::FontWeight weight, int size) {
  return fonts_.face(family, ToFaceStyle(style), ToWeight(weight), size);
}

const FontMetrics& FreeTypeFontEngine::GetFontMetrics(FontFaceHandle handle) {
  // The result lives in the entry of metrics_ for this handle; handle 0 yields all zeros.
  FontMetrics& out = metrics_[handle];
  const FaceMetrics& m = fonts_.metrics(handle);
  out.size = m.size;
  out.ascent = m.ascent;
  out.descent = m.descent;
  out.line_spacing = m.line_spacing;
  out.x_height = m.x_height;
  out.underline_position = m.underline_position;
  out.underline_thickness = m.underline_thickness;
  return out;
}

int FreeTypeFontEngine::GetStringWidth(FontFaceHandle handle, StringView string, const TextShapingContext&,
                                       Character prior_character) {
  return fonts_.string_width(handle, string, static_cast<char32_t>(prior_character));
}

void FreeTypeFontEngine::UseRenderInterface(RenderInterface& render) {
  // Drawing again through the same interface keeps every texture as it is.
  if (render_ == &render) return;
  // Textures of another host cannot be drawn here; make them again.
  fonts_.forget_textures();
  render_ = &render;
  // The callbacks read render_ when called, not when set; the byte count assumes 4 bytes per
  // pixel, so a 16 by 16 texture is 1024 bytes.
  fonts_.set_texture_host({[this](const std::uint8_t* rgba, int width, int height) {
                             const Span<const byte> bytes(rgba, static_cast<std::size_t>(width) * height * 4);
                             return static_cast<std::uintptr_t>(render_->GenerateTexture(bytes, {width, height}));
                           },
                           [this](std::uintptr_t texture) { render_->ReleaseTexture(texture); }});
}

void FreeTypeFontEngine::DetachRenderInterface(RenderInterface& render) {
  if (render_ != &render) return;
  // Textures go back through the current host before the host is cleared.
  fonts_.release_textures();
  fonts_.set_texture_host({});
  render_ = nullptr;
}

int FreeTypeFontEngine::GeneratePageMeshes(FontFaceHandle handle, StringView string, Vector2f position,
                                           ColourbPremultiplied colour, std::vector<PageMesh>& meshes) {
  std::vector<GlyphQuad> quads;
  const int width = fonts_.place_string(handle, string, position.x, position.y, quads);
  for (const GlyphQuad& quad : quads) {
    // Quads are grouped by atlas page, one PageMesh per page in the order pages first appear.
    auto mesh = std::find_if(meshes.begin(), meshes.end(), [&](const PageMesh& m) { return m.page == quad.page; });
    if (mesh == meshes.end()) mesh = meshes.insert(meshes.end(), PageMesh{quad.page, {}});
    AddRectangle(mesh->mesh, {{quad.x0, quad.y0}, {quad.x1, quad.y1}}, colour, {{quad.u0, quad.v0}, {quad.u1, quad.v1}});
  }
  return width;
}

int FreeTypeFontEngine::GenerateString(RenderInterface& render, FontFaceHandle handle, StringView string,
                                       Vector2f position, ColourbPremultiplied colour, const TextShapingContext&,
                                       TexturedMeshList& mesh_list) {
  UseRenderInterface(render);
  std::vector<PageMesh> pages;
  const int width = GeneratePageMeshes(handle, string, position, colour, pages);
  for (PageMesh& page : pages) {
    const TextureHandle texture = PageTexture(page.page);
    TexturedMesh* mesh = nullptr;
    for (TexturedMesh& existing : mesh_list) {
      // When several entries share the texture, the last one gets the vertices.
      if (existing.texture == texture) mesh = &existing;
    }
    if (!mesh) {
      mesh_list.push_back({});
      mesh = &mesh_list.back();
      mesh->texture = texture;
    }
    const int base = static_cast<int>(mesh->vertices.size());
    mesh->vertices.insert(mesh->vertices.end(), page.mesh.vertices.begin(), page.mesh.vertices.end());
    // Indices are shifted past the vertices already there: with 8 vertices present, page indices 0
    // to 3 become 8 to 11.
    for (int index : page.mesh.indices) mesh->indices.push_back(base + index);
  }
  return width;
}

// One counter serves every handle.
int FreeTypeFontEngine::GetVersion(FontFaceHandle) { return version_; }

void FreeTypeFontEngine::ReleaseFontResources(RenderInterface& render) {
  // Textures made through another render interface are left alone.
  if (render_ == &render) fonts_.release_textures();
}

}  // namespace doc
