// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/doc/types.h"

#include <algorithm>
#include <cmath>

namespace doc {

// Each straight channel is multiplied by alpha times the clamped opacity, then rounded. Example:
// red 200, alpha 128, opacity 0.5 gives a = 64, red lround(200 * 64 / 255) = 50 and alpha 64.
ColourbPremultiplied ToPremultiplied(Colourb colour, float opacity) {
  float a = static_cast<float>(colour.alpha) * std::clamp(opacity, 0.0f, 1.0f);
  auto scale = [a](byte c) { return static_cast<byte>(std::lround(c * a / 255.0f)); };
  return {scale(colour.red), scale(colour.green), scale(colour.blue), static_cast<byte>(std::lround(a))};
}

Matrix4f Matrix4f::Identity() {
  Matrix4f m;
  for (int i = 0; i < 4; ++i) m(i, i) = 1.0f;
  return m;
}

Matrix4f Matrix4f::Translate(float x, float y, float z) {
  Matrix4f m = Identity();
  m(0, 3) = x;
  m(1, 3) = y;
  m(2, 3) = z;
  return m;
}

Matrix4f Matrix4f::Scale(float x, float y, float z) {
  Matrix4f m = Identity();
  m(0, 0) = x;
  m(1, 1) = y;
  m(2, 2) = z;
  return m;
}

// Row-by-column product, so when the result is applied to a column vector, `other` acts first and
// this matrix second.
Matrix4f Matrix4f::operator*(const Matrix4f& other) const {
  Matrix4f result;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += (*this)(r, k) * other(k, c);
      result(r, c) = sum;
    }
  return result;
}

// Exact float comparison of all 16 values, with no tolerance.
bool Matrix4f::operator==(const Matrix4f& other) const {
  for (int i = 0; i < 16; ++i)
    if (values_[i] != other.values_[i]) return false;
  return true;
}

}  // namespace doc
