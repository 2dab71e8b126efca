#include "ui/doc/font_engine_interface.h"

namespace doc {

FontEngineInterface::~FontEngineInterface() = default;

}  // namespace doc
