// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/doc/font_engine_interface.h"

namespace doc {

FontEngineInterface::~FontEngineInterface() = default;

}  // namespace doc
