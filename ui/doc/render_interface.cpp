// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/doc/render_interface.h"

namespace doc {

// The virtual destructor is defined here, so deleting a host's subclass through a RenderInterface
// pointer runs the subclass destructor.
RenderInterface::~RenderInterface() = default;

// Each optional hook does nothing; those returning a handle return 0, which for SaveLayerAsTexture
// means the host cannot save the output.
void RenderInterface::EnableClipMask(bool) {}
void RenderInterface::RenderToClipMask(ClipMaskOperation, CompiledGeometryHandle, Vector2f) {}
void RenderInterface::SetTransform(const Matrix4f*) {}
LayerHandle RenderInterface::PushLayer() { return 0; }
void RenderInterface::CompositeLayers(LayerHandle, LayerHandle, BlendMode, Span<const CompiledFilterHandle>) {}
void RenderInterface::PopLayer() {}
TextureHandle RenderInterface::SaveLayerAsTexture() { return 0; }
CompiledFilterHandle RenderInterface::SaveLayerAsMaskImage() { return 0; }
CompiledFilterHandle RenderInterface::CompileFilter(const String&, const Dictionary&) { return 0; }
void RenderInterface::ReleaseFilter(CompiledFilterHandle) {}
CompiledShaderHandle RenderInterface::CompileShader(const String&, const Dictionary&) { return 0; }
void RenderInterface::RenderShader(CompiledShaderHandle, CompiledGeometryHandle, Vector2f, TextureHandle) {}
void RenderInterface::ReleaseShader(CompiledShaderHandle) {}

}  // namespace doc
