// What drawing at all costs on this machine's renderer, whatever program
// draws: a small SDL program that draws the least the launcher's window
// shows, one button (a filled rectangle and a dozen glyph-sized quads from a
// texture), beside the bare SDL program of the launcher's benchmarks (a
// clear a frame). Both are the same paced window; only the drawing differs.
// Its lines are the floor under the launcher's lines of the same names:
// - first frame (x11 driver on an Xvfb of its own): start to the first
//   presented frame;
// - idle memory (the same X server): resident memory ten and a half seconds
//   after the start;
// - pulsing (offscreen driver): CPU a second over the idle frames while the
//   button's colour pulses and the rest of the window is drawn from one
//   window-sized texture, as the launcher draws from its kept picture.
// Runs are interleaved; medians are shown.
//
// Usage: bench_drawing_floor
#include "bench/support/bench_support.h"
#include "bench/support/idle_runs.h"
#include "bench/support/launcher_child.h"
#include "bench/support/xvfb.h"
#include "bench/support/xvfb_rounds.h"

#include <SDL3/SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int first_frame_rounds = 11;
constexpr int rounds = 7;

// A texture of noise, so that no renderer can take it for one colour.
SDL_Texture* noise_texture(SDL_Renderer* renderer, int width, int height, SDL_BlendMode blend, SDL_ScaleMode scale)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::uint32_t seed = 1;
    for (std::uint32_t& pixel : pixels) {
        seed = seed * 1664525u + 1013904223u;
        pixel = seed | 0xff000000u;
    }
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (texture != nullptr && (!SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4) ||
                               !SDL_SetTextureBlendMode(texture, blend) || !SDL_SetTextureScaleMode(texture, scale))) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    return texture;
}

// The update button's colour at `ms`, as the launcher pulses it.
SDL_FColor pulse_colour(std::uint64_t ms)
{
    const double p = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(ms % 2000) / 2000.0);
    const auto channel = [p](double low, double span) {
        return static_cast<float>(std::lround(low + span * p)) / 255.0f;
    };
    return {channel(176, 79), channel(116, 68), channel(20, 57), 1.0f};
}

// One button, clipped to itself as the launcher redraws a changed area: its
// face in `colour` and its label's twelve glyphs, drawn the way the
// launcher's document draws (premultiplied blending, geometry).
bool draw_button(SDL_Renderer* renderer, SDL_Texture* glyphs, SDL_FColor colour)
{
    const float x0 = 540;
    const float y0 = 600;
    const float x1 = 740;
    const float y1 = 640;
    const SDL_Rect clip = {540, 600, 200, 40};
    const int quad[6] = {0, 1, 2, 0, 2, 3};
    const SDL_Vertex face[4] = {
        {{x0, y0}, colour, {0, 0}}, {{x1, y0}, colour, {0, 0}}, {{x1, y1}, colour, {0, 0}}, {{x0, y1}, colour, {0, 0}}};
    std::vector<SDL_Vertex> label;
    std::vector<int> indices;
    const SDL_FColor white = {1, 1, 1, 1};
    for (int glyph = 0; glyph < 12; ++glyph) {
        const float x = x0 + 12 + static_cast<float>(glyph) * 14;
        const float u = static_cast<float>(glyph % 4) / 4;
        const int first = static_cast<int>(label.size());
        label.push_back({{x, y0 + 11}, white, {u, 0}});
        label.push_back({{x + 12, y0 + 11}, white, {u + 0.2f, 0}});
        label.push_back({{x + 12, y0 + 29}, white, {u + 0.2f, 0.3f}});
        label.push_back({{x, y0 + 29}, white, {u, 0.3f}});
        for (const int corner : quad) {
            indices.push_back(first + corner);
        }
    }
    return SDL_SetRenderClipRect(renderer, &clip) &&
           SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND_PREMULTIPLIED) &&
           SDL_RenderGeometry(renderer, nullptr, face, 4, quad, 6) &&
           SDL_RenderGeometry(renderer, glyphs, label.data(), static_cast<int>(label.size()), indices.data(),
                              static_cast<int>(indices.size())) &&
           SDL_SetRenderClipRect(renderer, nullptr);
}

// The drawing peer: still, the window cleared and the button drawn on it;
// pulsing, the window drawn from a texture of its size and the button over
// it in the colour of the moment. Textures are made in the first frame, as
// the launcher makes its own before it presents.
int drawing_window(bool pulsing, int frames)
{
    SDL_Texture* glyphs = nullptr;
    SDL_Texture* picture = nullptr;
    return bench::paced_window(frames, [&](SDL_Renderer* renderer) {
        if (glyphs == nullptr) {
            int width = 0;
            int height = 0;
            glyphs = noise_texture(renderer, 64, 64, SDL_BLENDMODE_BLEND_PREMULTIPLIED, SDL_SCALEMODE_LINEAR);
            if (pulsing && SDL_GetCurrentRenderOutputSize(renderer, &width, &height)) {
                picture = noise_texture(renderer, width, height, SDL_BLENDMODE_NONE, SDL_SCALEMODE_NEAREST);
            }
            if (glyphs == nullptr || (pulsing && picture == nullptr)) {
                return false;
            }
        }
        if (pulsing) {
            return SDL_RenderTexture(renderer, picture, nullptr, nullptr) &&
                   draw_button(renderer, glyphs, pulse_colour(SDL_GetTicks()));
        }
        return SDL_SetRenderDrawColor(renderer, 8, 8, 12, 255) && SDL_RenderClear(renderer) &&
               draw_button(renderer, glyphs, pulse_colour(0));
    });
}

// The environment of the offscreen runs, whatever this process was given.
std::vector<std::string> offscreen_environment(const fs::path& folder)
{
    std::vector<std::string> env = bench::child_environment(folder);
    for (std::string& entry : env) {
        if (entry.starts_with("SDL_VIDEO_DRIVER=")) {
            entry = "SDL_VIDEO_DRIVER=offscreen";
        }
    }
    std::erase_if(env, [](const std::string& entry) {
        return entry.starts_with("DISPLAY=") || entry.starts_with("XAUTHORITY=");
    });
    return env;
}

void pulsing_rounds(const std::string& self, const fs::path& folder)
{
    const std::vector<std::string> env = offscreen_environment(folder);
    const fs::path out = folder / "out.txt";
    const std::string start = std::to_string(bench::start_frames);
    const std::string whole = std::to_string(bench::start_frames + bench::idle_frames);
    bench::IdleRuns bare;
    bench::IdleRuns drawing;
    for (int round = 0; round < rounds; ++round) {
        bare.add(bench::run_child(self, {"--bare", start}, env, out),
                 bench::run_child(self, {"--bare", whole}, env, out));
        drawing.add(bench::run_child(self, {"--pulsing", start}, env, out),
                    bench::run_child(self, {"--pulsing", whole}, env, out));
    }
    std::printf("pulsing, %d idle frames after a start of %d, medians of %d runs (offscreen driver): bare SDL program "
                "%.2f %% of a core, one pulsing button over a window-sized texture %.2f %%\n",
                bench::idle_frames, bench::start_frames, rounds, 100 * bare.idle_rate(), 100 * drawing.idle_rate());
    std::printf("drawing pulsing: %.2f x bare sdl\n", drawing.idle_rate() / bare.idle_rate());
}

void x11_rounds(const std::string& self, const fs::path& folder)
{
    const bench::Xvfb server;
    const std::vector<std::string> env = bench::child_environment(folder);
    const fs::path out = folder / "out.txt";
    std::vector<double> bare_ms;
    std::vector<double> drawing_ms;
    for (int round = 0; round < first_frame_rounds; ++round) {
        for (const bool second : {false, true}) {
            if (second == (round % 2 == 0)) {
                drawing_ms.push_back(bench::ms_to_line(self, {"--still", "1"}, env, bench::first_frame_line));
            } else {
                bare_ms.push_back(bench::ms_to_line(self, {"--bare", "1"}, env, bench::first_frame_line));
            }
        }
    }
    const std::string whole = std::to_string(bench::start_frames + bench::idle_frames);
    std::vector<double> bare_bytes;
    std::vector<double> drawing_bytes;
    for (int round = 0; round < rounds; ++round) {
        for (const bool second : {false, true}) {
            if (second == (round % 2 == 0)) {
                drawing_bytes.push_back(
                    bench::run_child(self, {"--still", whole}, env, out, bench::memory_at_s).resident_bytes);
            } else {
                bare_bytes.push_back(
                    bench::run_child(self, {"--bare", whole}, env, out, bench::memory_at_s).resident_bytes);
            }
        }
    }
    std::printf("first frame, medians of %d runs (x11 driver on Xvfb %s): bare SDL program %.0f ms, one button %.0f "
                "ms\n",
                first_frame_rounds, server.display().c_str(), bench::median(bare_ms), bench::median(drawing_ms));
    std::printf("drawing first frame: %.2f x bare sdl\n", bench::median(drawing_ms) / bench::median(bare_ms));
    std::printf("resident %.1f s after the start, medians of %d runs: bare SDL program %.1f MB, one button %.1f MB\n",
                bench::memory_at_s, rounds, bench::median(bare_bytes) / 1e6, bench::median(drawing_bytes) / 1e6);
    std::printf("drawing memory: %.2f x bare sdl\n", bench::median(drawing_bytes) / bench::median(bare_bytes));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--bare") == 0) {
        return bench::bare_window(bench::frames_from(argv[2], 1));
    }
    if (argc == 3 && (std::strcmp(argv[1], "--still") == 0 || std::strcmp(argv[1], "--pulsing") == 0)) {
        return drawing_window(std::strcmp(argv[1], "--pulsing") == 0, bench::frames_from(argv[2], 1));
    }
    const std::string self = fs::canonical("/proc/self/exe").string();
    const fs::path folder = bench::work_folder("drawing-floor");
    if (folder.empty()) {
        return 1;
    }
    // Offscreen first: the X server, once started, is what children are
    // pointed at.
    pulsing_rounds(self, folder);
    x11_rounds(self, folder);
    std::fflush(stdout);
    fs::remove_all(folder);
    return 0;
}
