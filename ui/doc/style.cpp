// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/doc/style.h"

namespace doc::Style {

// Percentages scale base, so 50% of 300 gives 150; Auto returns fallback untouched.
float LengthPercentageAuto::Resolve(float base, float fallback) const {
  switch (type) {
    case Type::Length: return value;
    case Type::Percentage: return value * base / 100.0f;
    case Type::Auto: break;
  }
  return fallback;
}

}  // namespace doc::Style
