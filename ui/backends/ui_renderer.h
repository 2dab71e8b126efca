#ifndef UI_BACKENDS_UI_RENDERER_H
#define UI_BACKENDS_UI_RENDERER_H

#include "ui/doc/rml.h"

#include <SDL3/SDL_rect.h>
#include <SDL3/SDL_render.h>

#include <string>
#include <utility>
#include <vector>

namespace sdlfe {

// Geometry as the engine hands it over: views of the engine's own vertex and
// index buffers, which stay alive until the geometry is released.
struct Geometry {
    const Rml::Vertex* vertices = nullptr;
    int vertex_count = 0;
    const int* indices = nullptr;
    int index_count = 0;
};

// Turns one engine vertex into an SDL vertex: translated, then transformed
// when transform is not null (z counts as 0, no perspective divide). In
// straight mode the colour loses its premultiplication and transformed
// positions are snapped to whole pixels.
SDL_Vertex to_sdl_vertex(const Rml::Vertex& vertex, Rml::Vector2f translation, const float* transform,
                         bool straight);

// Asks that windows made from here on get no depth buffer. SDL's 2D
// renderer never uses one, and without it a software GL rasteriser (Mesa's
// llvmpipe) draws plain textured rectangles on its fast path: a kept picture
// of the whole window then costs about what clearing it costs. Call before
// the window is made.
void ask_for_no_depth_buffer();

// Draws the engine's documents with SDL's 2D renderer.
//
// Two blending modes: premultiplied (pictures are premultiplied when loaded
// and everything is blended premultiplied), and straight, for SDL's
// "software" renderer (the one that draws screenshots): colours and generated
// textures are turned back into straight alpha, transformed positions are
// snapped to whole pixels and plain textured rectangles go through
// SDL_RenderTexture.
class Renderer final : public Rml::RenderInterface {
public:
    // Attaches an SDL renderer (not owned); straight mode exactly when its
    // name is "software".
    void attach(SDL_Renderer* target);
    // The same with the mode chosen by the caller.
    void attach(SDL_Renderer* target, bool straight_mode);
    bool straight_mode() const { return straight; }

    // First folder for pictures.
    void set_folder(std::string value) { folder = std::move(value); }
    // Second folder for pictures; empty means none.
    void set_art_folder(std::string value) { art_folder = std::move(value); }
    // The density-independent pixel ratio; it scales the wanted widths
    // written after "?" in a picture's source.
    void set_scale(float value) { scale = value; }

    Rml::CompiledGeometryHandle CompileGeometry(Rml::Span<const Rml::Vertex> vertices,
                                                Rml::Span<const int> indices) override;
    void RenderGeometry(Rml::CompiledGeometryHandle geometry, Rml::Vector2f translation,
                        Rml::TextureHandle texture) override;
    void ReleaseGeometry(Rml::CompiledGeometryHandle geometry) override;

    // source is a picture name, optionally followed by "?" and the wanted
    // width in density-independent pixels ("check.png?13"). "emblem.png" and
    // fully opaque "badge_" pictures are keyed from black.
    Rml::TextureHandle LoadTexture(Rml::Vector2i& texture_dimensions, const Rml::String& source) override;
    Rml::TextureHandle GenerateTexture(Rml::Span<const Rml::byte> source,
                                       Rml::Vector2i source_dimensions) override;
    void ReleaseTexture(Rml::TextureHandle texture) override;

    // What the output shows inside the scissor region (all of it without
    // one), read back into a texture that is drawn without blending.
    Rml::TextureHandle SaveLayerAsTexture() override;

    void EnableScissorRegion(bool enable) override;
    void SetScissorRegion(Rml::Rectanglei region) override;
    void SetTransform(const Rml::Matrix4f* matrix) override;

private:
    bool draw_rectangle(SDL_Texture* texture);
    void finish_texture(SDL_Texture* texture) const;

    SDL_Renderer* renderer = nullptr;
    std::string folder;
    std::string art_folder;
    float scale = 1.0f;
    std::vector<SDL_Vertex> vertices;
    SDL_Rect scissor = {0, 0, 0, 0};
    bool scissor_on = false;
    bool transform_on = false;
    float transform[16] = {};
    bool straight = false;
};

} // namespace sdlfe

#endif
