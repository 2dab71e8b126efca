/*
 * Free functions that reach the font engine held in the engine state; both loaders pass face index
 * 0 and return false when no engine is set.
 */
#include "ui/doc/core.h"
#include "ui/doc/private/engine_state.h"

namespace doc {

FontEngineInterface* GetFontEngineInterface() { return GetEngineState().font_engine.get(); }

bool LoadFontFace(Span<const byte> data, const String& family, Style::FontStyle style, Style::FontWeight weight,
                  bool fallback_face) {
  FontEngineInterface* engine = GetFontEngineInterface();
  if (!engine) return false;
  return engine->LoadFontFace(data, 0, family, style, weight, fallback_face);
}

bool LoadFontFace(const String& file_path, const String& family, Style::FontStyle style, Style::FontWeight weight,
                  bool fallback_face) {
  FontEngineInterface* engine = GetFontEngineInterface();
  if (!engine) return false;
  // The path is handed on rather than read here, so the file must stay unchanged while the engine
  // uses it.
  return engine->LoadFontFile(file_path, 0, family, style, weight, fallback_face);
}

}  // namespace doc
