// How the engine draws: the host compiles geometry, makes textures and sets
// clipping and transforms, and may save what the output shows as a texture
// (the engine then keeps a picture of an unchanged document). Clip masks,
// layers, filters and shaders keep do-nothing defaults; documents that need
// them are not supported.
#ifndef UI_DOC_RENDER_INTERFACE_H
#define UI_DOC_RENDER_INTERFACE_H

#include "ui/doc/types.h"

namespace doc {

enum class ClipMaskOperation { Set, SetInverse, Intersect };
enum class BlendMode { Blend, Replace };

class RenderInterface {
 public:
  virtual ~RenderInterface();

  // The spans stay valid until ReleaseGeometry of the returned handle.
  virtual CompiledGeometryHandle CompileGeometry(Span<const Vertex> vertices, Span<const int> indices) = 0;
  // texture 0 means untextured.
  virtual void RenderGeometry(CompiledGeometryHandle geometry, Vector2f translation, TextureHandle texture) = 0;
  virtual void ReleaseGeometry(CompiledGeometryHandle geometry) = 0;

  // Loads a picture named in a document; sets its size. 0 when it fails.
  virtual TextureHandle LoadTexture(Vector2i& texture_dimensions, const String& source) = 0;
  // Premultiplied RGBA bytes, 4 a pixel, rows top to bottom.
  virtual TextureHandle GenerateTexture(Span<const byte> source, Vector2i source_dimensions) = 0;
  virtual void ReleaseTexture(TextureHandle texture) = 0;

  virtual void EnableScissorRegion(bool enable) = 0;
  virtual void SetScissorRegion(Rectanglei region) = 0;

  virtual void EnableClipMask(bool enable);
  virtual void RenderToClipMask(ClipMaskOperation operation, CompiledGeometryHandle geometry, Vector2f translation);
  // nullptr clears the transform.
  virtual void SetTransform(const Matrix4f* transform);

  virtual LayerHandle PushLayer();
  virtual void CompositeLayers(LayerHandle source, LayerHandle destination, BlendMode blend_mode,
                               Span<const CompiledFilterHandle> filters);
  virtual void PopLayer();
  // A copy of what the output shows inside the scissor region (all of it
  // without one), as a texture of the region's size. Drawn, it replaces
  // what lies below rather than blending with it. 0 when the host cannot
  // (the default).
  virtual TextureHandle SaveLayerAsTexture();
  virtual CompiledFilterHandle SaveLayerAsMaskImage();
  virtual CompiledFilterHandle CompileFilter(const String& name, const Dictionary& parameters);
  virtual void ReleaseFilter(CompiledFilterHandle filter);
  virtual CompiledShaderHandle CompileShader(const String& name, const Dictionary& parameters);
  virtual void RenderShader(CompiledShaderHandle shader, CompiledGeometryHandle geometry, Vector2f translation,
                            TextureHandle texture);
  virtual void ReleaseShader(CompiledShaderHandle shader);
};

}  // namespace doc

#endif
