// The kit windows' strings drawn by orvex::sdl::Font and by SDL3_ttf on a
// software renderer of the menu's 1280 x 720 design area: each string once
// (faces opened, lines rasterised), then 1,000 steady frames of all of them,
// interleaved rounds, medians.
//
//   bench_kit_text
//
// The faces are the launcher's two, DejaVu Sans Condensed Bold for titles
// and buttons and DejaVu Sans for body text, at the windows' sizes. SDL3_ttf
// draws each string as a TTF_Text of its renderer text engine, its way of
// keeping text on a renderer from frame to frame; a second line of detail
// times it drawing a texture it rendered once per string, as the kit does.

#include "bench/support/bench_support.h"
#include "orvex/sdl/text/font.h"
#include "orvex/sdl/text/font_file.h"

#include <SDL3/SDL.h>
#include <SDL3_ttf/SDL_ttf.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The verdict's rounds, and the detail's.
constexpr int rounds = 7;
constexpr int detail_rounds = 3;
// Each drawing loop runs frame 0 through steady_frames inclusive, so 1,001 frames: frame 0 pays
// the first rasterising of every line, the other 1,000 are the steady ones.
constexpr int steady_frames = 1000;
constexpr int width = 1280;
constexpr int height = 720;
// The two SDL3_ttf paths unpack this from the low byte up: red 0xD8, green 0xE0, blue 0xE8, alpha
// 0xFF.
constexpr std::uint32_t light = 0xFFE8E0D8u;

const std::string bold_path = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
const std::string body_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One string to draw: which face (bold or body) and the pixel size it is opened at.
struct Line {
    bool bold;
    int px;
    const char* text;
};

// Thirty-two strings, one per row; the last row's y_of(31) = 20 + 31 * 21 = 671 stays inside the
// 720-pixel height.
const Line lines[] = {
    {true, 28, "SETUP  \xC2\xB7  THE GAME IS PAUSED"},
    {true, 24, "GAME FILES"},
    {true, 19, "UPDATES"},
    {true, 19, "REPORT A PROBLEM"},
    {true, 19, "CHECK MY FILES"},
    {true, 19, "RESET SETTINGS"},
    {true, 17, "RETURN TO GAME  \xC2\xB7  Esc"},
    {true, 17, "OPEN MY DATA FOLDER"},
    {true, 17, "OPEN THE LOG FOLDER"},
    {true, 17, "COPY THE PATH"},
    {true, 17, "CHANGE (RESTARTS THE GAME)"},
    {true, 17, "USE THIS"},
    {true, 17, "PICK A FOLDER"},
    {true, 17, "PICK A FILE"},
    {true, 17, "SEARCH AGAIN"},
    {true, 17, "DOWNLOAD"},
    {true, 17, "INSTALL"},
    {true, 17, "NOT NOW"},
    {true, 17, "KEEP PLAYING"},
    {true, 17, "USE MY OWN COPY INSTEAD"},
    {false, 18, "The game files in use:"},
    {false, 16, "/home/player/.local/share/Hexfall/Korvath 3/originals"},
    {false, 18, "Your saves, settings, logs, music and mods are in:"},
    {false, 16, "Something went wrong? Two steps: attach your log, and say"},
    {false, 16, "what happened and how to make it happen again."},
    {false, 16, "Puts every setting back to its default: controls, video, sound"},
    {false, 16, "and the game's options. Your saves and pilots stay as they are."},
    {false, 16, "A copy of the settings is kept first, in Backups in your data folder."},
    {false, 18, "Reset every setting to its default?"},
    {false, 16, "Still missing: qm.pak, music/track02.ogg"},
    {false, 13, "Shift + Alt + F1"},
    {false, 15, "UPDATE AVAILABLE: v3.2.0"},
};

// The surface is made first and the renderer only if it exists; the destructor drops the renderer
// before the surface it draws into. The members call SDL when built, so a Canvas must be made
// after SDL_Init.
struct Canvas {
    SDL_Surface* surface = SDL_CreateSurface(width, height, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    ~Canvas()
    {
        SDL_DestroyRenderer(renderer);
        SDL_DestroySurface(surface);
    }
};

// Every frame starts from this fill, so each frame redraws all the strings from scratch.
void clear(SDL_Renderer* renderer)
{
    SDL_SetRenderDrawColor(renderer, 16, 18, 24, 255);
    SDL_RenderClear(renderer);
}

// Rows are 21 pixels apart from y = 20. The SDL3_ttf paths put a line's top at y_of(i) - px / 2;
// for the 28-pixel title that is 20 - 14 = 6.
int y_of(std::size_t i)
{
    return 20 + static_cast<int>(i) * 21;
}

// The faces are loaded inside the timed call, as theirs opens its fonts, so each round pays its
// own set-up on both sides.
bool ours(SDL_Renderer* renderer, const std::vector<std::uint8_t>& bold_bytes,
          const std::vector<std::uint8_t>& body_bytes)
{
    orvex::sdl::Font bold;
    orvex::sdl::Font body;
    if (!bold.load(bold_bytes.data(), bold_bytes.size()) || !body.load(body_bytes.data(), body_bytes.size())) {
        return false;
    }
    for (int frame = 0; frame <= steady_frames; ++frame) {
        clear(renderer);
        for (std::size_t i = 0; i < std::size(lines); ++i) {
            (lines[i].bold ? bold : body).draw(renderer, lines[i].text, lines[i].px, light, 40, y_of(i), -1);
        }
        // Makes the software renderer carry out the queued drawing now, so each frame's pixels are
        // written within the timed run rather than batched past it.
        SDL_FlushRenderer(renderer);
    }
    bold.clear();
    body.clear();
    return true;
}

// The IO stream reads the caller's vector in place and is closed along with the font (the true
// argument), so the bytes must outlive the font.
TTF_Font* open_font(const std::vector<std::uint8_t>& bytes, int px)
{
    TTF_Font* font = TTF_OpenFontIO(SDL_IOFromConstMem(bytes.data(), bytes.size()), true, static_cast<float>(px));
    if (font) {
        TTF_SetFontHinting(font, TTF_HINTING_NONE);
    }
    return font;
}

// SDL3_ttf's renderer text engine: a TTF_Text per string, drawn from its
// glyph atlas every frame.
bool theirs(SDL_Renderer* renderer, const std::vector<std::uint8_t>& bold_bytes,
            const std::vector<std::uint8_t>& body_bytes)
{
    // If the engine can't be made, ok starts false and no font is opened, but null entries are
    // still pushed so texts[i] keeps matching lines[i] for the offsets below.
    TTF_TextEngine* engine = TTF_CreateRendererTextEngine(renderer);
    std::vector<TTF_Font*> fonts;
    std::vector<TTF_Text*> texts;
    bool ok = engine != nullptr;
    for (const Line& line : lines) {
        // One font per line, even when face and size repeat, because each TTF_Font is opened at a
        // single size.
        TTF_Font* font = ok ? open_font(line.bold ? bold_bytes : body_bytes, line.px) : nullptr;
        TTF_Text* text = font ? TTF_CreateText(engine, font, line.text, 0) : nullptr;
        ok = ok && text != nullptr;
        fonts.push_back(font);
        texts.push_back(text);
        if (text) {
            TTF_SetTextColor(text, light & 0xFF, (light >> 8) & 0xFF, (light >> 16) & 0xFF, light >> 24);
        }
    }
    // Skipped entirely when any set-up step failed; the clean-up below runs either way.
    for (int frame = 0; ok && frame <= steady_frames; ++frame) {
        clear(renderer);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // Once a draw fails, the short-circuit stops drawing for the rest of the run and the
            // false result is returned.
            ok = ok && TTF_DrawRendererText(texts[i], 40.0f, static_cast<float>(y_of(i) - lines[i].px / 2));
        }
        SDL_FlushRenderer(renderer);
    }
    for (TTF_Text* text : texts) {
        TTF_DestroyText(text);
    }
    for (TTF_Font* font : fonts) {
        TTF_CloseFont(font);
    }
    // Texts go first, then their fonts, and the engine last, after everything made from it.
    TTF_DestroyRendererTextEngine(engine);
    return ok;
}

// SDL3_ttf rendering each string once into a texture, then drawing the
// textures, as the kit keeps its lines.
bool their_textures(SDL_Renderer* renderer, const std::vector<std::uint8_t>& bold_bytes,
                    const std::vector<std::uint8_t>& body_bytes)
{
    // Each string is rendered white once; the colour comes from texture modulation at draw time,
    // so the per-frame cost is only the tinted copy.
    std::vector<SDL_Texture*> textures;
    bool ok = true;
    for (const Line& line : lines) {
        TTF_Font* font = open_font(line.bold ? bold_bytes : body_bytes, line.px);
        SDL_Surface* surface =
            font ? TTF_RenderText_Blended(font, line.text, 0, SDL_Color{255, 255, 255, 255}) : nullptr;
        SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(renderer, surface) : nullptr;
        SDL_DestroySurface(surface);
        // The font is closed as soon as its texture exists, as the frames need only the texture.
        TTF_CloseFont(font);
        ok = ok && texture != nullptr;
        textures.push_back(texture);
    }
    for (int frame = 0; ok && frame <= steady_frames; ++frame) {
        clear(renderer);
        for (std::size_t i = 0; i < textures.size(); ++i) {
            SDL_Texture* texture = textures[i];
            // Modulating the white glyphs by light's channels gives the same colour the text
            // engine path sets directly.
            SDL_SetTextureColorMod(texture, light & 0xFF, (light >> 8) & 0xFF, (light >> 16) & 0xFF);
            SDL_SetTextureAlphaMod(texture, light >> 24);
            // The texture keeps the rendered surface's size, so nothing is scaled when it is
            // copied.
            const SDL_FRect place{40.0f, static_cast<float>(y_of(i) - lines[i].px / 2), static_cast<float>(texture->w),
                                  static_cast<float>(texture->h)};
            SDL_RenderTexture(renderer, texture, nullptr, &place);
        }
        SDL_FlushRenderer(renderer);
    }
    for (SDL_Texture* texture : textures) {
        SDL_DestroyTexture(texture);
    }
    return ok;
}

} // namespace

int main()
{
    // The offscreen driver lets SDL start its video subsystem with no display present.
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
    if (!SDL_Init(SDL_INIT_VIDEO) || !TTF_Init()) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    // read_bytes gives an empty vector when a face can't be read, which the check below turns into
    // a failed start.
    const std::vector<std::uint8_t> bold = orvex::sdl::read_bytes(bold_path);
    const std::vector<std::uint8_t> body = orvex::sdl::read_bytes(body_path);
    if (bold.empty() || body.empty()) {
        std::fprintf(stderr, "no DejaVu faces at %s, %s\n", bold_path.c_str(), body_path.c_str());
        return 1;
    }
    Canvas canvas;
    if (!canvas.renderer) {
        std::fprintf(stderr, "software renderer: %s\n", SDL_GetError());
        return 1;
    }
    // The same run of ours is measured against both SDL3_ttf paths; interleaved takes the peer
    // first and ours second, filling Medians.peer and Medians.ours.
    const auto run_ours = [&] { return ours(canvas.renderer, bold, body); };
    const bench::Medians engine =
        bench::interleaved(rounds, [&] { return theirs(canvas.renderer, bold, body); }, run_ours);
    const bench::Medians textures =
        bench::interleaved(detail_rounds, [&] { return their_textures(canvas.renderer, bold, body); }, run_ours);
    TTF_Quit();
    SDL_Quit();
    if (!engine.ok || !textures.ok) {
        std::fprintf(stderr, "a run failed: %s\n", SDL_GetError());
        return 1;
    }
    std::printf("%zu strings, %d steady frames, %d rounds\n", std::size(lines), steady_frames, rounds);
    std::printf("SDL3_ttf, each string one texture: %.3f s, ours %.3f s (%.2f x)\n", textures.peer, textures.ours,
                textures.ours / textures.peer);
    std::printf("SDL3_ttf text engine: %.3f s, ours %.3f s\n", engine.peer, engine.ours);
    // The verdict line: ours over the text engine, so a value below 1 means ours drew faster.
    std::printf("text drawing: %.2f x SDL3_ttf\n", engine.ours / engine.peer);
    return 0;
}
