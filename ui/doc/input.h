// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef UI_DOC_INPUT_H
#define UI_DOC_INPUT_H

namespace doc::Input {

// Bits of the key modifier state passed with pointer input.
enum KeyModifier {
  KM_CTRL = 1 << 0,
  KM_SHIFT = 1 << 1,
  KM_ALT = 1 << 2,
  KM_META = 1 << 3,
};

}  // namespace doc::Input

#endif
