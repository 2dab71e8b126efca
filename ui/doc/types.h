// SPDX-License-Identifier: GPL-3.0-or-later
// Plain value types shared by the document engine and its hosts.
#ifndef UI_DOC_TYPES_H
#define UI_DOC_TYPES_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace doc {

using String = std::string;
using StringView = std::string_view;
using StringList = std::vector<String>;
using byte = unsigned char;

// A view of contiguous values owned elsewhere.
template <typename T>
using Span = std::span<T>;

// Parameters of filters and shaders; the launcher uses neither, so plain text
// values are enough.
using Dictionary = std::map<String, String>;

template <typename T>
struct Vector2 {
  T x = T{};
  T y = T{};

  constexpr Vector2() = default;
  constexpr Vector2(T x_, T y_) : x(x_), y(y_) {}

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(T s) const { return {x * s, y * s}; }
  constexpr Vector2& operator+=(Vector2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr bool operator==(const Vector2&) const = default;
};

using Vector2f = Vector2<float>;
using Vector2i = Vector2<int>;

// An axis-aligned rectangle from its top-left corner p0 to its bottom-right
// corner p1 (exclusive).
template <typename T>
struct Rectangle {
  Vector2<T> p0;
  Vector2<T> p1;

  static constexpr Rectangle FromPositionSize(Vector2<T> position, Vector2<T> size) {
    return {position, position + size};
  }
  static constexpr Rectangle FromCorners(Vector2<T> top_left, Vector2<T> bottom_right) {
    return {top_left, bottom_right};
  }
  constexpr T Left() const { return p0.x; }
  constexpr T Top() const { return p0.y; }
  constexpr T Right() const { return p1.x; }
  constexpr T Bottom() const { return p1.y; }
  constexpr T Width() const { return p1.x - p0.x; }
  constexpr T Height() const { return p1.y - p0.y; }
  constexpr Vector2<T> Position() const { return p0; }
  constexpr Vector2<T> Size() const { return p1 - p0; }
  constexpr bool operator==(const Rectangle&) const = default;
};

using Rectanglef = Rectangle<float>;
using Rectanglei = Rectangle<int>;

// Colour bytes. Straight alpha unless the name says premultiplied.
struct Colourb {
  byte red = 0;
  byte green = 0;
  byte blue = 0;
  byte alpha = 255;
  constexpr bool operator==(const Colourb&) const = default;
};

struct ColourbPremultiplied {
  byte red = 0;
  byte green = 0;
  byte blue = 0;
  byte alpha = 0;
  constexpr bool operator==(const ColourbPremultiplied&) const = default;
};

// Premultiplies a straight colour and scales it by an opacity of 0 to 1.
ColourbPremultiplied ToPremultiplied(Colourb colour, float opacity = 1.0f);

struct Vertex {
  Vector2f position;
  ColourbPremultiplied colour;
  Vector2f tex_coord;
};

// A 4x4 transform stored column by column: element (row r, column c) is
// data()[c * 4 + r], so data()[12] and data()[13] hold the translation.
class Matrix4f {
 public:
  static Matrix4f Identity();
  static Matrix4f Translate(float x, float y, float z);
  static Matrix4f Scale(float x, float y, float z);

  float* data() { return values_; }
  const float* data() const { return values_; }
  float& operator()(int row, int column) { return values_[column * 4 + row]; }
  float operator()(int row, int column) const { return values_[column * 4 + row]; }
  Matrix4f operator*(const Matrix4f& other) const;
  bool operator==(const Matrix4f& other) const;

 private:
  float values_[16] = {};
};

// Opaque handles the host hands out and gets back. Zero means none.
using CompiledGeometryHandle = std::uintptr_t;
using CompiledFilterHandle = std::uintptr_t;
using CompiledShaderHandle = std::uintptr_t;
using LayerHandle = std::uintptr_t;
using TextureHandle = std::uintptr_t;
using FileHandle = std::uintptr_t;
using FontFaceHandle = std::uintptr_t;

class Element;
class ElementDocument;
class Context;
using ElementPtr = std::unique_ptr<Element>;
using ElementList = std::vector<Element*>;

}  // namespace doc

#endif
