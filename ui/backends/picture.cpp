/*
 * Loads PNG pictures and reworks ARGB8888 surfaces, either in place or into new ones: it checks
 * opacity, keys pictures drawn on black into transparency, converts between straight and
 * premultiplied alpha, and shrinks pictures to a width. Every pixel loop first locks the surface
 * through Locked, and the ARGB loops walk rows with row_of, because rows lie pitch bytes apart and
 * pitch can exceed width times four. Functions that take a SurfacePtr by value may return the same
 * picture or a new one, so callers replace theirs with the result.
 */
#include "ui/backends/picture.h"

#include "orvex/sdl/pictures/png_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace sdlfe {

namespace {

// Steps by pitch rather than width, since SDL may pad each row; it is only called while a Locked
// holds the surface.
std::uint32_t* row_of(SDL_Surface* picture, int y)
{
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(picture->pixels) +
                                            static_cast<std::ptrdiff_t>(y) * picture->pitch);
}

// In ARGB8888 the low three bytes are red, green and blue, and the alpha in the top byte is
// ignored; for example 0x80102030 gives 48.
int brightest(std::uint32_t pixel)
{
    const int red = (pixel >> 16) & 0xff;
    const int green = (pixel >> 8) & 0xff;
    const int blue = pixel & 0xff;
    return std::max({red, green, blue});
}

// Locks the picture for the lifetime of the object; pixels are only touched
// while locked.
class Locked {
public:
    // ok records whether locking succeeded, so the destructor unlocks only a surface that was
    // actually locked.
    explicit Locked(SDL_Surface* picture)
        : picture(picture), ok(SDL_LockSurface(picture))
    {
    }
    ~Locked()
    {
        if (ok) {
            SDL_UnlockSurface(picture);
        }
    }
    // Copies are deleted so that one lock can never be unlocked twice.
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    explicit operator bool() const { return ok; }

private:
    SDL_Surface* picture = nullptr;
    bool ok = false;
};

} // namespace

SurfacePtr read_png(const std::filesystem::path& file)
{
    // load_png's result is owned here, so it is destroyed after conversion whether or not
    // conversion works.
    const SurfacePtr decoded(orvex::sdl::load_png(file.string()));
    if (!decoded) {
        return nullptr;
    }
    // Converting gives every caller the single byte layout the pixel functions assume; a failed
    // conversion also gives null.
    return SurfacePtr(SDL_ConvertSurface(decoded.get(), SDL_PIXELFORMAT_ARGB8888));
}

bool fully_opaque(SDL_Surface* picture)
{
    const Locked lock(picture);
    if (!lock) {
        return false;
    }
    for (int y = 0; y < picture->h; ++y) {
        const std::uint32_t* row = row_of(picture, y);
        for (int x = 0; x < picture->w; ++x) {
            // The top byte is alpha. A picture with no rows counts as opaque, while a failed lock
            // counts as not opaque.
            if ((row[x] >> 24) != 0xff) {
                return false;
            }
        }
    }
    return true;
}

SurfacePtr key_black(SurfacePtr picture)
{
    // left and top start past the picture and right and bottom start before it, so the first
    // bright pixel sets all four; right still at -1 means no pixel was bright.
    int left = picture->w;
    int top = picture->h;
    int right = -1;
    int bottom = -1;
    {
        const Locked lock(picture.get());
        if (!lock) {
            return picture;
        }
        for (int y = 0; y < picture->h; ++y) {
            const std::uint32_t* row = row_of(picture.get(), y);
            for (int x = 0; x < picture->w; ++x) {
                // The crop threshold of 24 lies above the alpha ramp's start at 18, so faint
                // pixels from 19 to 24 keep some alpha only when they fall inside the crop.
                if (brightest(row[x]) > 24) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
    }
    if (right < 0) {
        return picture;
    }

    // Example: bright pixels from x 10 to 29 and y 5 to 14 give a crop 20 wide and 10 high.
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    SurfacePtr cropped(SDL_CreateSurface(width, height, SDL_PIXELFORMAT_ARGB8888));
    if (!cropped) {
        return picture;
    }
    {
        // The picture is locked again because the scan's lock ended with its block, and both
        // surfaces must be locked before any copy.
        const Locked from(picture.get());
        const Locked to(cropped.get());
        if (!from || !to) {
            return picture;
        }
        for (int y = 0; y < height; ++y) {
            std::memcpy(row_of(cropped.get(), y), row_of(picture.get(), top + y) + left,
                        static_cast<size_t>(width) * 4);
        }
        for (int y = 0; y < height; ++y) {
            std::uint32_t* row = row_of(cropped.get(), y);
            for (int x = 0; x < width; ++x) {
                // Alpha ramps from 0 at brightest channel 18 up to 255 at 60; for example 39 gives
                // 21 * 255 / 42 = 127, and 24 gives 36. The colour bytes are kept, so the result
                // has straight alpha.
                const int alpha = std::clamp((brightest(row[x]) - 18) * 255 / 42, 0, 255);
                row[x] = (row[x] & 0x00ffffffu) | (static_cast<std::uint32_t>(alpha) << 24);
            }
        }
    }
    return cropped;
}

void premultiply(SDL_Surface* picture)
{
    const Locked lock(picture);
    if (!lock) {
        return;
    }
    for (int y = 0; y < picture->h; ++y) {
        std::uint32_t* row = row_of(picture, y);
        for (int x = 0; x < picture->w; ++x) {
            const std::uint32_t alpha = row[x] >> 24;
            // Integer division rounds down: red 200 at alpha 128 becomes 100.
            const std::uint32_t red = ((row[x] >> 16) & 0xff) * alpha / 255;
            const std::uint32_t green = ((row[x] >> 8) & 0xff) * alpha / 255;
            const std::uint32_t blue = (row[x] & 0xff) * alpha / 255;
            row[x] = (alpha << 24) | (red << 16) | (green << 8) | blue;
        }
    }
}

void unpremultiply_rgba(SDL_Surface* picture)
{
    const Locked lock(picture);
    if (!lock) {
        return;
    }
    for (int y = 0; y < picture->h; ++y) {
        // Pixels here are in byte order R, G, B, A, so the colours are indexes 0 to 2 and alpha is
        // index 3, unlike the ARGB words above.
        std::uint8_t* pixel = static_cast<std::uint8_t*>(picture->pixels) + static_cast<std::ptrdiff_t>(y) * picture->pitch;
        for (int x = 0; x < picture->w; ++x, pixel += 4) {
            const int alpha = pixel[3];
            // Skipping alpha 0 avoids dividing by zero.
            if (alpha == 0) {
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                // A colour byte above its alpha would give more than 255, hence the limit; for
                // example 64 at alpha 128 becomes 127.
                pixel[c] = static_cast<std::uint8_t>(std::min(255, pixel[c] * 255 / alpha));
            }
        }
    }
}

SurfacePtr shrink_to_width(SurfacePtr picture, int target)
{
    // The first size is kept so that the last step's height follows the original shape rather than
    // the rounded halved sizes.
    const int first_width = picture->w;
    const int first_height = picture->h;
    // Example: 1000 by 500 with target 130 halves to 500 by 250, then to 250 by 125, and stops
    // since 125 is below 130; the last step then gives 130 by 65.
    while (picture->w / 2 >= target) {
        // Keeps the height at least 1, since a height of 1 would otherwise halve to 0.
        const int height = picture->h <= 3 ? 1 : picture->h / 2;
        SurfacePtr half(SDL_ScaleSurface(picture.get(), picture->w / 2, height, SDL_SCALEMODE_LINEAR));
        if (!half) {
            break;
        }
        picture = std::move(half);
    }
    if (picture->w > target) {
        const float shape = static_cast<float>(first_height) / static_cast<float>(first_width);
        // At least 1, so a very wide, flat picture never gets height 0.
        const int height = std::max(1L, std::lroundf(shape * static_cast<float>(target)));
        SurfacePtr last(SDL_ScaleSurface(picture.get(), target, height, SDL_SCALEMODE_LINEAR));
        if (last) {
            picture = std::move(last);
        }
    }
    return picture;
}

} // namespace sdlfe
