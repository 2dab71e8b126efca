/*
 * Draws the document engine's geometry and textures with SDL's 2D renderer. Compiled geometry
 * keeps only views of the engine's buffers, and each RenderGeometry converts them into the reused
 * vertices buffer, applying the translation, the transform from SetTransform and, in straight
 * mode, removal of premultiplication. Textures come from PNG files (keyed, premultiplied when not
 * straight, and optionally shrunk), from engine bytes, or from read-back output. Each gets a blend
 * mode matching the mode chosen at attach. The scissor rectangle is remembered, so enabling it,
 * changing it and reading back a layer all use one region.
 */
#include "ui/backends/ui_renderer.h"

#include "ui/backends/picture.h"

#include <SDL3/SDL_video.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace sdlfe {

namespace {

SDL_Texture* texture_of(Rml::TextureHandle texture)
{
    return reinterpret_cast<SDL_Texture*>(texture);
}

// The width in pixels for a wanted width in density-independent pixels: at
// least 1, and no more than any picture can be wide.
int target_width(double wanted, float scale)
{
    // Example: wanted 13 at scale 2 gives 26. NaN fails the comparison and, not being above 0,
    // gives 1; zero or negative widths also end at 1 through the max.
    const double target = static_cast<double>(scale) * wanted;
    if (!(target < static_cast<double>(INT_MAX))) {
        return target > 0 ? INT_MAX : 1;
    }
    return static_cast<int>(std::max(1L, std::lround(target)));
}

} // namespace

SDL_Vertex to_sdl_vertex(const Rml::Vertex& vertex, Rml::Vector2f translation, const float* transform,
                         bool straight)
{
    SDL_Vertex out{};
    float x = vertex.position.x + translation.x;
    float y = vertex.position.y + translation.y;
    if (transform) {
        const float px = x;
        const float py = y;
        // The matrix is read column-major: elements 0, 1, 4 and 5 are the 2D part, and 12 and 13
        // are the translation; z and w play no part.
        x = transform[0] * px + transform[4] * py + transform[12];
        y = transform[1] * px + transform[5] * py + transform[13];
        if (straight) {
            x = std::roundf(x);
            y = std::roundf(y);
        }
    }
    out.position = {x, y};

    const Rml::ColourbPremultiplied& colour = vertex.colour;
    // Straight mode divides the premultiplied colour by alpha, so red 64 at alpha 128 gives 0.5;
    // at alpha 0 the divisor falls back to 255, as in premultiplied mode, to avoid dividing by
    // zero.
    const float divisor = straight && colour.alpha != 0 ? static_cast<float>(colour.alpha) : 255.0f;
    out.color = {colour.red / divisor, colour.green / divisor, colour.blue / divisor, colour.alpha / 255.0f};
    out.tex_coord = {vertex.tex_coord.x, vertex.tex_coord.y};
    return out;
}

void ask_for_no_depth_buffer()
{
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
}

void Renderer::attach(SDL_Renderer* target)
{
    const char* name = target ? SDL_GetRendererName(target) : nullptr;
    // A null renderer, or one without a name, attaches in premultiplied mode.
    attach(target, name && std::strcmp(name, "software") == 0);
}

void Renderer::attach(SDL_Renderer* target, bool straight_mode)
{
    renderer = target;
    straight = straight_mode;
}

Rml::CompiledGeometryHandle Renderer::CompileGeometry(Rml::Span<const Rml::Vertex> vertices_in,
                                                      Rml::Span<const int> indices)
{
    auto geometry = std::make_unique<Geometry>();
    // Only pointers are kept, so the engine's buffers must outlive the handle, which
    // ReleaseGeometry deletes.
    geometry->vertices = vertices_in.data();
    geometry->vertex_count = static_cast<int>(vertices_in.size());
    geometry->indices = indices.data();
    geometry->index_count = static_cast<int>(indices.size());
    return reinterpret_cast<Rml::CompiledGeometryHandle>(geometry.release());
}

void Renderer::RenderGeometry(Rml::CompiledGeometryHandle handle, Rml::Vector2f translation,
                              Rml::TextureHandle texture_handle)
{
    const Geometry* geometry = reinterpret_cast<const Geometry*>(handle);
    if (!geometry) {
        return;
    }
    SDL_Texture* texture = texture_of(texture_handle);
    // vertices is reused across calls, so resizing seldom allocates.
    vertices.resize(static_cast<size_t>(geometry->vertex_count));
    const float* matrix = transform_on ? transform : nullptr;
    for (int i = 0; i < geometry->vertex_count; ++i) {
        vertices[static_cast<size_t>(i)] = to_sdl_vertex(geometry->vertices[i], translation, matrix, straight);
    }

    // Only four-vertex textured geometry is tried as a rectangle; when that fails, the general
    // path below still draws it.
    if (straight && texture && vertices.size() == 4 && draw_rectangle(texture)) {
        return;
    }
    // Textured draws use the blend mode finish_texture gave their texture, while untextured ones
    // need the draw blend mode set to match.
    if (!texture) {
        SDL_SetRenderDrawBlendMode(renderer, straight ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_BLEND_PREMULTIPLIED);
    }
    SDL_RenderGeometry(renderer, texture, vertices.data(), geometry->vertex_count, geometry->indices,
                       geometry->index_count);
}

// A quad whose corners line up with the axes is drawn as one textured
// rectangle; false when it is no such quad or the draw failed.
bool Renderer::draw_rectangle(SDL_Texture* texture)
{
    // Corners are taken in the order top-left, top-right, bottom-right, bottom-left; any other
    // order, or a rotated quad, fails the check below.
    const SDL_Vertex& tl = vertices[0];
    const SDL_Vertex& tr = vertices[1];
    const SDL_Vertex& br = vertices[2];
    const SDL_Vertex& bl = vertices[3];
    if (tl.position.y != tr.position.y || tr.position.x != br.position.x || tl.position.x != bl.position.x ||
        br.position.y != bl.position.y) {
        return false;
    }
    float width = 0.0f;
    float height = 0.0f;
    if (!SDL_GetTextureSize(texture, &width, &height)) {
        return false;
    }
    // Texture coordinates are fractions, so they are multiplied by the texture size to give the
    // source rectangle in pixels.
    const SDL_FRect destination = {tl.position.x, tl.position.y, br.position.x - tl.position.x,
                                   br.position.y - tl.position.y};
    const SDL_FRect source = {tl.tex_coord.x * width, tl.tex_coord.y * height,
                              (br.tex_coord.x - tl.tex_coord.x) * width, (br.tex_coord.y - tl.tex_coord.y) * height};
    // The first corner's colour tints the whole rectangle, and the modulation is reset afterwards
    // so other draws with this texture are not tinted.
    SDL_SetTextureColorModFloat(texture, tl.color.r, tl.color.g, tl.color.b);
    SDL_SetTextureAlphaModFloat(texture, tl.color.a);
    const bool drawn = SDL_RenderTexture(renderer, texture, &source, &destination);
    SDL_SetTextureColorModFloat(texture, 1.0f, 1.0f, 1.0f);
    SDL_SetTextureAlphaModFloat(texture, 1.0f);
    return drawn;
}

void Renderer::ReleaseGeometry(Rml::CompiledGeometryHandle geometry)
{
    delete reinterpret_cast<Geometry*>(geometry);
}

Rml::TextureHandle Renderer::LoadTexture(Rml::Vector2i& texture_dimensions, const Rml::String& source)
{
    // Everything from '?' on is the wanted width; without a '?', find gives npos and substr keeps
    // the whole name.
    const size_t question = source.find('?');
    const std::string name = source.substr(0, question);

    SurfacePtr picture = read_png(std::filesystem::path(folder) / name);
    // folder is tried first, and art_folder only when it is set and the first read failed.
    if (!picture && !art_folder.empty()) {
        picture = read_png(std::filesystem::path(art_folder) / name);
    }
    if (!picture) {
        std::printf("kv3: launcher: picture %s not found\n", name.c_str());
        return 0;
    }

    // The emblem and the badges are drawn on black; a badge that already has
    // transparency is left as it is.
    if (name == "emblem.png" || (name.starts_with("badge_") && fully_opaque(picture.get()))) {
        picture = key_black(std::move(picture));
    }
    // Keying must come before premultiplying because key_black reads straight colours to set
    // alpha; straight mode leaves colours straight.
    if (!straight) {
        premultiply(picture.get());
    }
    // With no blending on the surface, the scaled copies made by shrink_to_width carry pixels over
    // unchanged.
    SDL_SetSurfaceBlendMode(picture.get(), SDL_BLENDMODE_NONE);
    if (question != std::string::npos) {
        // A width that does not parse reads as 0, which target_width turns into 1.
        const double wanted = std::strtod(source.c_str() + question + 1, nullptr);
        picture = shrink_to_width(std::move(picture), target_width(wanted, scale));
    }

    // Dimensions are taken after shrinking, so the engine sees the size actually uploaded.
    texture_dimensions = {picture->w, picture->h};
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture.get());
    if (!texture) {
        return 0;
    }
    finish_texture(texture);
    return reinterpret_cast<Rml::TextureHandle>(texture);
}

Rml::TextureHandle Renderer::GenerateTexture(Rml::Span<const Rml::byte> source, Rml::Vector2i source_dimensions)
{
    const int width = source_dimensions.x;
    const int height = source_dimensions.y;
    // A width above INT_MAX / 4 would overflow width * 4, and dividing the size avoids computing
    // width * 4 * height. Example: 10 by 5 needs 200 bytes, so 199 bytes gives 199 / 40 = 4, which
    // is below 5 and is rejected.
    if (width <= 0 || height <= 0 || width > INT_MAX / 4 ||
        source.size() / static_cast<size_t>(width * 4) < static_cast<size_t>(height)) {
        return 0;
    }
    // The engine's bytes are only read: a duplicate is made before any change.
    const SurfacePtr wrapped(SDL_CreateSurfaceFrom(width, height, SDL_PIXELFORMAT_RGBA32,
                                                   const_cast<Rml::byte*>(source.data()), width * 4));
    if (!wrapped) {
        return 0;
    }
    SurfacePtr straightened;
    // If duplicating fails, the texture is made from the engine's premultiplied bytes as they are.
    if (straight) {
        straightened.reset(SDL_DuplicateSurface(wrapped.get()));
        if (straightened) {
            unpremultiply_rgba(straightened.get());
        }
    }
    SDL_Texture* texture =
        SDL_CreateTextureFromSurface(renderer, straightened ? straightened.get() : wrapped.get());
    if (!texture) {
        return 0;
    }
    finish_texture(texture);
    return reinterpret_cast<Rml::TextureHandle>(texture);
}

void Renderer::finish_texture(SDL_Texture* texture) const
{
    SDL_SetTextureBlendMode(texture, straight ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_BLEND_PREMULTIPLIED);
    SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_LINEAR);
}

void Renderer::ReleaseTexture(Rml::TextureHandle texture)
{
    SDL_DestroyTexture(texture_of(texture));
}

Rml::TextureHandle Renderer::SaveLayerAsTexture()
{
    if (!renderer) {
        return 0;
    }
    // With the scissor off, null reads the whole output.
    const SurfacePtr shown(SDL_RenderReadPixels(renderer, scissor_on ? &scissor : nullptr));
    if (!shown) {
        return 0;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, shown.get());
    if (!texture) {
        return 0;
    }
    // Drawn back one to one over the same place, the copy must come out
    // exactly as the pixels it was read from.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_NEAREST);
    return reinterpret_cast<Rml::TextureHandle>(texture);
}

void Renderer::EnableScissorRegion(bool enable)
{
    scissor_on = enable;
    // The rectangle is kept while clipping is disabled, so a later enable restores it.
    SDL_SetRenderClipRect(renderer, enable ? &scissor : nullptr);
}

void Renderer::SetScissorRegion(Rml::Rectanglei region)
{
    scissor = {region.Left(), region.Top(), region.Width(), region.Height()};
    // A new region takes effect at once only while clipping is on; otherwise it waits for
    // EnableScissorRegion.
    if (scissor_on) {
        SDL_SetRenderClipRect(renderer, &scissor);
    }
}

void Renderer::SetTransform(const Rml::Matrix4f* matrix)
{
    transform_on = matrix != nullptr;
    if (matrix) {
        // Sixteen floats are copied, so the caller's matrix need not outlive the call; a null
        // matrix only turns the transform off and leaves the old values in place.
        std::memcpy(transform, matrix->data(), sizeof transform);
    }
}

} // namespace sdlfe
