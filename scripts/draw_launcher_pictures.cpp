// Draws the launcher's pictures (icons, the emblem and the game badges) into
// a folder as PNG files. Run by the build; takes the output folder and the
// bold font that letters the badges.
//
// Shapes are signed distance functions in pixels, so every edge gets exact
// one-pixel anti-aliasing without supersampling. The pictures are drawn
// large: the launcher scales them down to the size a screen wants.

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Colour {
  float r = 0, g = 0, b = 0, a = 1;
};

Colour hex(unsigned rgb, float alpha = 1.0f) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha};
}

Colour mix(Colour x, Colour y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// Premultiplied RGBA floats; converted to straight 8-bit when saved.
class Canvas {
 public:
  Canvas(int width, int height, Colour background = {0, 0, 0, 0})
      : w(width), h(height), px(static_cast<size_t>(width) * height * 4) {
    for (int i = 0; i < w * h; ++i) {
      px[i * 4 + 0] = background.r * background.a;
      px[i * 4 + 1] = background.g * background.a;
      px[i * 4 + 2] = background.b * background.a;
      px[i * 4 + 3] = background.a;
    }
  }

  // Paints where the distance is below 0, with a one-pixel soft edge.
  void fill(const std::function<float(float, float)>& distance,
            const std::function<Colour(float, float)>& paint) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        float cx = x + 0.5f, cy = y + 0.5f;
        float cover = std::clamp(0.5f - distance(cx, cy), 0.0f, 1.0f);
        if (cover > 0) blend(x, y, paint(cx, cy), cover);
      }
    }
  }

  void fill(const std::function<float(float, float)>& distance, Colour colour) {
    fill(distance, [colour](float, float) { return colour; });
  }

  void blend(int x, int y, Colour c, float cover) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    float a = c.a * cover;
    float* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    p[0] = c.r * a + p[0] * (1 - a);
    p[1] = c.g * a + p[1] * (1 - a);
    p[2] = c.b * a + p[2] * (1 - a);
    p[3] = a + p[3] * (1 - a);
  }

  bool save(const std::filesystem::path& file) const {
    std::vector<unsigned char> out(px.size());
    for (int i = 0; i < w * h; ++i) {
      float a = px[i * 4 + 3];
      for (int k = 0; k < 3; ++k) {
        float straight = a > 0 ? px[i * 4 + k] / a : 0.0f;
        out[i * 4 + k] = static_cast<unsigned char>(std::lround(std::clamp(straight, 0.0f, 1.0f) * 255));
      }
      out[i * 4 + 3] = static_cast<unsigned char>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
    }
    return stbi_write_png(file.string().c_str(), w, h, 4, out.data(), w * 4) != 0;
  }

  int w, h;

 private:
  std::vector<float> px;
};

// --- distance functions ---------------------------------------------------

float circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float ring(float x, float y, float cx, float cy, float r, float half_width) {
  return std::fabs(circle(x, y, cx, cy, r)) - half_width;
}

float rounded_box(float x, float y, float cx, float cy, float hw, float hh, float radius) {
  float qx = std::fabs(x - cx) - hw + radius, qy = std::fabs(y - cy) - hh + radius;
  float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// A line from (ax, ay) to (bx, by) with round ends.
float capsule(float x, float y, float ax, float ay, float bx, float by, float half_width) {
  float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(px - dx * t, py - dy * t) - half_width;
}

// A convex polygon given clockwise (y down); exact inside, close enough
// near the corners for a one-pixel edge.
float convex(float x, float y, const std::vector<std::pair<float, float>>& points) {
  float d = -1e9f;
  for (size_t i = 0; i < points.size(); ++i) {
    auto [ax, ay] = points[i];
    auto [bx, by] = points[(i + 1) % points.size()];
    float nx = by - ay, ny = ax - bx;
    float len = std::hypot(nx, ny);
    d = std::max(d, ((x - ax) * nx + (y - ay) * ny) / len);
  }
  return d;
}

std::vector<std::pair<float, float>> hexagon(float cx, float cy, float r, float turn) {
  std::vector<std::pair<float, float>> points;
  for (int i = 0; i < 6; ++i) {
    float angle = turn + static_cast<float>(M_PI) / 3.0f * i;
    points.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle)});
  }
  return points;
}

// --- letters ------------------------------------------------------------

class Letters {
 public:
  bool load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return !bytes.empty() &&
           stbtt_InitFont(&font, reinterpret_cast<const unsigned char*>(bytes.data()), 0) != 0;
  }

  // Draws text centred on (cx, cy) with letters of the given cap height.
  void draw(Canvas& canvas, const std::string& text, float cx, float cy, float cap_height, Colour colour,
            float spacing = 0) {
    float scale = stbtt_ScaleForMappingEmToPixels(&font, cap_height / 0.73f);
    float width = 0;
    for (char c : text) {
      int advance = 0, bearing = 0;
      stbtt_GetCodepointHMetrics(&font, c, &advance, &bearing);
      width += advance * scale + spacing;
    }
    width -= spacing;
    float pen = cx - width / 2;
    for (char c : text) {
      int advance = 0, bearing = 0;
      stbtt_GetCodepointHMetrics(&font, c, &advance, &bearing);
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      float shift = pen - std::floor(pen);
      stbtt_GetCodepointBitmapBoxSubpixel(&font, c, scale, scale, shift, 0, &x0, &y0, &x1, &y1);
      int gw = x1 - x0, gh = y1 - y0;
      if (gw > 0 && gh > 0) {
        std::vector<unsigned char> glyph(static_cast<size_t>(gw) * gh);
        stbtt_MakeCodepointBitmapSubpixel(&font, glyph.data(), gw, gh, gw, scale, scale, shift, 0, c);
        int left = static_cast<int>(std::floor(pen)) + x0;
        int top = static_cast<int>(std::lround(cy + cap_height / 2)) + y0;
        for (int y = 0; y < gh; ++y)
          for (int x = 0; x < gw; ++x)
            if (unsigned char v = glyph[static_cast<size_t>(y) * gw + x]) canvas.blend(left + x, top + y, colour, v / 255.0f);
      }
      pen += advance * scale + spacing;
    }
  }

 private:
  std::vector<char> bytes;
  stbtt_fontinfo font{};
};

// --- the pictures -------------------------------------------------------

// The check of a ticked row: dark, to sit on the amber box of a ticked row.
Canvas check() {
  Canvas c(64, 64);
  auto d = [](float x, float y) {
    return std::min(capsule(x, y, 13, 34, 26, 47, 5.5f), capsule(x, y, 26, 47, 51, 17, 5.5f));
  };
  c.fill(d, hex(0x1b1408));
  return c;
}

// The settings gear of a card.
Canvas cog() {
  Canvas c(128, 128);
  const float m = 64;
  auto gear = [m](float x, float y) {
    float dx = x - m, dy = y - m;
    float angle = std::atan2(dy, dx);
    float r = std::hypot(dx, dy);
    // Eight teeth: the outline swings between 46 and 58 with flat tops.
    float wave = std::cos(angle * 8);
    float edge = 47 + 11 * std::clamp(wave * 2.2f + 0.4f, 0.0f, 1.0f);
    float body = (r - edge) * 0.8f;
    float hole = 18 - r;
    return std::max(body, hole);
  };
  c.fill(gear, [m](float x, float y) { return mix(hex(0xf1f4fa), hex(0xb9c1d0), std::clamp((y - x + m) / 256.0f + 0.25f, 0.0f, 1.0f)); });
  return c;
}

// The download arrow of an update segment: dark on amber.
Canvas download() {
  Canvas c(96, 96);
  auto arrow = [](float x, float y) {
    float shaft = capsule(x, y, 48, 10, 48, 52, 7);
    float head = convex(x, y, {{22, 44}, {74, 44}, {48, 70}});
    float tray = std::min({capsule(x, y, 14, 66, 14, 84, 6), capsule(x, y, 14, 84, 82, 84, 6),
                           capsule(x, y, 82, 84, 82, 66, 6)});
    return std::min({shaft, head, tray});
  };
  c.fill(arrow, hex(0x1b1408));
  return c;
}

// The small arrows that say a list goes on above or below.
Canvas chevron(bool up) {
  Canvas c(48, 24);
  auto d = [up](float x, float y) {
    float yy = up ? 24 - y : y;
    return std::min(capsule(x, yy, 8, 6, 24, 18, 3.2f), capsule(x, yy, 24, 18, 40, 6, 3.2f));
  };
  c.fill(d, hex(0xe9b04a));
  return c;
}

// The launcher's emblem, drawn bright on black: the launcher keys black
// away, so the dark parts become see-through and the edges glow.
Canvas emblem(Letters& letters) {
  Canvas c(256, 256, hex(0x000000));
  const float m = 128;
  // A soft glow behind everything.
  c.fill([m](float x, float y) { return circle(x, y, m, m, 126) ; },
         [m](float x, float y) {
           float t = std::clamp(std::hypot(x - m, y - m) / 126.0f, 0.0f, 1.0f);
           return mix(hex(0x3a2408), hex(0x000000), t * t);
         });
  c.fill([m](float x, float y) { return ring(x, y, m, m, 118, 6); }, hex(0xf0a830));
  auto outer = hexagon(m, m, 98, static_cast<float>(M_PI) / 6);
  auto inner = hexagon(m, m, 84, static_cast<float>(M_PI) / 6);
  c.fill([&](float x, float y) { return std::max(convex(x, y, outer), -convex(x, y, inner)); },
         [m](float, float y) { return mix(hex(0xffd27a), hex(0xc9781c), (y - m + 98) / 196.0f); });
  c.fill([&](float x, float y) { return convex(x, y, inner); }, hex(0x1c1206));
  letters.draw(c, "H", m, m + 2, 84, hex(0xfff3dc));
  return c;
}

struct Badge {
  const char* key;
  const char* letters;
  unsigned top, bottom, accent;
  int motif;  // 0 hexagon, 1 crescent, 2 shield stripes, 3 wave, 4 diamond
};

// A game's badge: a rounded tile with its colours, a motif and its letters.
// It has see-through corners, so the launcher shows it as it is.
Canvas badge(const Badge& b, Letters& letters) {
  Canvas c(256, 256);
  const float m = 128;
  auto tile = [m](float x, float y) { return rounded_box(x, y, m, m, 122, 122, 40); };
  c.fill(tile, [&](float, float y) { return mix(hex(b.top), hex(b.bottom), std::clamp((y - 6) / 244.0f, 0.0f, 1.0f)); });
  Colour accent = hex(b.accent, 0.55f);
  switch (b.motif) {
    case 0: {
      auto outer = hexagon(m, m, 96, static_cast<float>(M_PI) / 6);
      auto inner = hexagon(m, m, 84, static_cast<float>(M_PI) / 6);
      c.fill([&](float x, float y) { return std::max({convex(x, y, outer), -convex(x, y, inner), tile(x, y)}); }, accent);
      break;
    }
    case 1:
      c.fill([&](float x, float y) { return std::max({circle(x, y, m + 30, m - 28, 80), -circle(x, y, m + 62, m - 50, 74), tile(x, y)}); },
             accent);
      break;
    case 2:
      for (int i = 0; i < 3; ++i) {
        float off = -70.0f + 70.0f * i;
        c.fill([&, off](float x, float y) { return std::max(capsule(x, y, m + off - 60, 250, m + off + 60, 6, 9), tile(x, y)); }, accent);
      }
      break;
    case 3:
      c.fill([&](float x, float y) {
        float wave = 190 + 14 * std::sin(x / 22.0f);
        return std::max(wave - y, tile(x, y));
      }, accent);
      break;
    default:
      c.fill([&](float x, float y) { return std::max(std::fabs(x - m) + std::fabs(y - m) - 100, -(std::fabs(x - m) + std::fabs(y - m) - 86)); },
             accent);
      break;
  }
  // A light rim inside the edge, brighter at the top.
  c.fill([&](float x, float y) { return std::fabs(rounded_box(x, y, m, m, 116, 116, 34)) - 2.5f; },
         [](float, float y) { return mix(hex(0xffffff, 0.55f), hex(0xffffff, 0.12f), y / 256.0f); });
  float cap = std::string(b.letters).size() > 2 ? 70 : 86;
  letters.draw(c, b.letters, m + 3, m + 5, cap, hex(0x000000, 0.35f), 4);
  letters.draw(c, b.letters, m, m + 2, cap, hex(0xfff8ec), 4);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER BOLD_FONT\n", argv[0]);
    return 2;
  }
  std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  Letters letters;
  if (!letters.load(argv[2])) {
    std::fprintf(stderr, "draw_launcher_pictures: cannot read the font %s\n", argv[2]);
    return 1;
  }

  const Badge badges[] = {
      {"kv3", "K3", 0xd4532f, 0x4a140c, 0xffc07a, 0},
      {"qm", "QM", 0x23a39a, 0x0a3436, 0xb8fff4, 1},
      {"kv1", "K1", 0xc49a2c, 0x3c2c0a, 0xfff0b0, 0},
      {"kv1r", "K1R", 0x7d56d6, 0x211442, 0xe0d0ff, 2},
      {"osr", "OS", 0x3278dc, 0x0d2250, 0xbfe0ff, 3},
      {"osrm", "OSM", 0x4aa0c8, 0x123246, 0xd4f4ff, 3},
      {"vdr", "VD", 0x3fa653, 0x103a18, 0xc8ffcc, 4},
  };

  struct Named {
    std::string name;
    Canvas canvas;
  };
  std::vector<Named> pictures;
  pictures.push_back({"check.png", check()});
  pictures.push_back({"cog.png", cog()});
  pictures.push_back({"download.png", download()});
  pictures.push_back({"more_up.png", chevron(true)});
  pictures.push_back({"more_down.png", chevron(false)});
  pictures.push_back({"emblem.png", emblem(letters)});
  for (const Badge& b : badges) pictures.push_back({std::string("badge_") + b.key + ".png", badge(b, letters)});

  for (const Named& p : pictures) {
    if (!p.canvas.save(out / p.name)) {
      std::fprintf(stderr, "draw_launcher_pictures: cannot write %s\n", (out / p.name).string().c_str());
      return 1;
    }
  }
  return 0;
}
