/*
 * Implements RecordingRender. Compiled geometry is copied into a private map under handles counted
 * up from 1, and each RenderGeometry appends a Draw that copies the geometry together with the
 * scissor state current at that moment. Loaded pictures, generated glyph pages and saved layers
 * share one texture counter and one map, and they differ only by source text: the picture's name,
 * empty, or "[saved]". DrawsOf, PlainDraws and TextDraws rely on this to sort draws. The public
 * counters let tests see what was compiled, generated, released or still live.
 */
#include "ui/doc/recording_render.h"

#include <algorithm>

doc::Rectanglef RecordingRender::Draw::Bounds() const {
  // An empty draw yields a default rectangle rather than reading vertices[0].
  if (vertices.empty()) return {};
  doc::Rectanglef r{vertices[0].position, vertices[0].position};
  for (const doc::Vertex& v : vertices) {
    r.p0.x = std::min(r.p0.x, v.position.x);
    r.p0.y = std::min(r.p0.y, v.position.y);
    r.p1.x = std::max(r.p1.x, v.position.x);
    r.p1.y = std::max(r.p1.y, v.position.y);
  }
  // The vertex bounds are taken in local space and then shifted by the draw's translation, so they
  // can be compared with element boxes.
  return {r.p0 + translation, r.p1 + translation};
}

doc::CompiledGeometryHandle RecordingRender::CompileGeometry(doc::Span<const doc::Vertex> vertices,
                                                             doc::Span<const int> indices) {
  // Handles start at 1, so 0 is never given out.
  const doc::CompiledGeometryHandle handle = next_geometry_++;
  geometry_[handle] = {{vertices.begin(), vertices.end()}, {indices.begin(), indices.end()}};
  ++live_geometry;
  ++compiled;
  return handle;
}

void RecordingRender::RenderGeometry(doc::CompiledGeometryHandle geometry, doc::Vector2f translation,
                                     doc::TextureHandle texture) {
  // at() throws std::out_of_range for a handle that was never compiled or has already been
  // released.
  const Geometry& g = geometry_.at(geometry);
  // The draw keeps its own copy of the vertices and the scissor, so a later release or scissor
  // change does not alter what was recorded.
  draws.push_back({g.vertices, g.indices, translation, texture, scissor_on_, scissor_});
}

void RecordingRender::ReleaseGeometry(doc::CompiledGeometryHandle geometry) {
  geometry_.erase(geometry);
  --live_geometry;
}

doc::TextureHandle RecordingRender::LoadTexture(doc::Vector2i& dimensions, const doc::String& source) {
  // Every request is recorded, including ones for unknown pictures.
  loads.push_back(source);
  auto found = pictures.find(source);
  // An unknown source gets handle 0 and leaves `dimensions` unchanged.
  if (found == pictures.end()) return 0;
  dimensions = found->second;
  const doc::TextureHandle handle = next_texture_++;
  textures[handle] = {source, dimensions, {}};
  return handle;
}

doc::TextureHandle RecordingRender::GenerateTexture(doc::Span<const doc::byte> source, doc::Vector2i dimensions) {
  const doc::TextureHandle handle = next_texture_++;
  // The empty source marks this as a generated texture, which is how TextDraws finds it.
  textures[handle] = {"", dimensions, {source.begin(), source.end()}};
  ++generated;
  return handle;
}

void RecordingRender::ReleaseTexture(doc::TextureHandle texture) {
  textures.erase(texture);
  // Counts every call, whether or not the handle was still in the map.
  ++released_textures;
}

doc::TextureHandle RecordingRender::SaveLayerAsTexture() {
  // Without saves_layers, the answer is 0 and no texture is made.
  if (!saves_layers) return 0;
  const doc::TextureHandle handle = next_texture_++;
  // The saved texture takes the scissor size only while scissoring is on; otherwise its size is
  // zero.
  textures[handle] = {"[saved]", scissor_on_ ? scissor_.Size() : doc::Vector2i{}, {}};
  ++saved;
  return handle;
}

void RecordingRender::EnableScissorRegion(bool enable) { scissor_on_ = enable; }

void RecordingRender::SetScissorRegion(doc::Rectanglei region) { scissor_ = region; }

std::vector<const RecordingRender::Draw*> RecordingRender::DrawsOf(const std::string& source) const {
  std::vector<const Draw*> out;
  for (const Draw& d : draws) {
    auto t = textures.find(d.texture);
    // A draw whose texture has been released no longer matches any source and is left out.
    if (d.texture && t != textures.end() && t->second.source == source) out.push_back(&d);
  }
  return out;
}

std::vector<const RecordingRender::Draw*> RecordingRender::PlainDraws() const {
  std::vector<const Draw*> out;
  for (const Draw& d : draws) {
    if (!d.texture) out.push_back(&d);
  }
  return out;
}

std::vector<const RecordingRender::Draw*> RecordingRender::TextDraws() const {
  std::vector<const Draw*> out;
  for (const Draw& d : draws) {
    auto t = textures.find(d.texture);
    // Only generated textures have an empty source, since loaded ones use the picture name and
    // saved layers use "[saved]".
    if (d.texture && t != textures.end() && t->second.source.empty()) out.push_back(&d);
  }
  return out;
}
