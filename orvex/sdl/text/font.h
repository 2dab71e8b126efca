#ifndef ORVEX_SDL_TEXT_FONT_H
#define ORVEX_SDL_TEXT_FONT_H

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace orvex::sdl {

// A cached text line: its text and size in logical pixels. Keys order by
// px first, then by the text's bytes (a prefix first).
struct TextKey {
    std::string text;
    int px = 0;
};

// Orders keys, and lets a lookup use a borrowed text.
struct TextKeyOrder {
    using is_transparent = void;
    struct View {
        std::string_view text;
        int px = 0;
    };
    static View view(const TextKey& key) { return {key.text, key.px}; }
    static View view(const View& key) { return key; }
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const
    {
        const View x = view(a);
        const View y = view(b);
        return x.px != y.px ? x.px < y.px : x.text < y.text;
    }
};

// A rectangle of a text texture, in its pixels.
struct InkPiece {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// One text line rendered into a texture of the font's renderer.
struct TextTexture {
    // Owned by the cache.
    SDL_Texture* texture = nullptr;
    // The texture's size in physical pixels.
    int w = 0;
    int h = 0;
    // Where the key sits in the most-recent-first list.
    std::list<TextKey>::iterator place;
    // Rectangles that hold all of the texture's ink, none of them twice;
    // none when the text has no ink.
    std::vector<InkPiece> ink;
};

// One typeface: measures UTF-8 text and draws it on an SDL renderer, each
// distinct line rendered once into a cached texture. Sizes are logical
// pixels (pixels per em at a scale of 1); the owner sets the scale to
// physical pixels every frame. Used on the renderer's thread only; the
// owner calls clear() before it destroys or replaces its renderer.
class Font {
public:
    struct Impl;

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Takes a copy of a TrueType or OpenType face (or a collection's first
    // face). False when the bytes are not a face this layer can use; the
    // previous face is gone either way.
    bool load(const std::uint8_t* bytes, std::size_t count);
    // Destroys every cached texture and forgets the renderer.
    void clear();
    // Physical pixels per logical pixel. Values of 0 or less and changes
    // below 0.001 are ignored; any other change drops the cache.
    void set_scale(float scale);
    // The distance between lines at px, logical pixels (px when not loaded).
    int line_height(int px) const;
    // The advance of the text at px, logical pixels rounded up.
    int width(std::string_view text, int px) const;
    // Draws the text with y as its line's vertical middle; x is the left
    // edge for a negative alignment, the centre for 0, the right edge for a
    // positive one. The colour is R, G, B, A from the lowest byte up.
    void draw(SDL_Renderer* renderer, const std::string& text, int px, std::uint32_t colour, int x, int y,
              int alignment);

    // Never null.
    std::unique_ptr<Impl> impl;
    bool loaded = false;
};

} // namespace orvex::sdl

#endif
