// The engine's process-wide state, shared by its own source files only.
#ifndef UI_DOC_PRIVATE_ENGINE_STATE_H
#define UI_DOC_PRIVATE_ENGINE_STATE_H

#include <map>
#include <memory>

#include "ui/doc/freetype_font_engine.h"
#include "ui/doc/painter.h"
#include "ui/doc/style_sheet.h"
#include "ui/doc/types.h"

namespace doc {

class SystemInterface;
class FileInterface;

struct EngineState {
  SystemInterface* system_interface = nullptr;
  FileInterface* file_interface = nullptr;
  bool initialised = false;
  std::vector<std::unique_ptr<Context>> contexts;
  // Parsed linked style sheets by their joined path.
  std::map<String, std::shared_ptr<const StyleSheet>> style_sheet_cache;
  // Made by Initialise, dropped by Shutdown.
  std::unique_ptr<FreeTypeFontEngine> font_engine;
  // Pictures loaded through each render interface.
  std::map<RenderInterface*, PictureCache> pictures;
};

EngineState& GetEngineState();

}  // namespace doc

#endif
