// The engine's global entry points: host interfaces, start and end,
// fonts, contexts and caches.
#ifndef UI_DOC_CORE_H
#define UI_DOC_CORE_H

#include "ui/doc/font_engine_interface.h"
#include "ui/doc/types.h"

namespace doc {

class SystemInterface;
class FileInterface;
class RenderInterface;
class TextInputHandler;

// Neither takes ownership; each must outlive Shutdown. Set them before
// Initialise. Without them the engine uses built-in ones (standard error,
// plain files).
void SetSystemInterface(SystemInterface* system_interface);
SystemInterface* GetSystemInterface();
void SetFileInterface(FileInterface* file_interface);
FileInterface* GetFileInterface();

// Starts the engine and its FreeType font engine; false when that fails.
bool Initialise();
// Removes every context and releases every render resource.
void Shutdown();

// A face from bytes that must stay alive until Shutdown.
bool LoadFontFace(Span<const byte> data, const String& family, Style::FontStyle style,
                  Style::FontWeight weight = Style::FontWeight::Auto, bool fallback_face = false);
// A face from a font file, which must stay unchanged until Shutdown; only
// what is read of it takes memory.
bool LoadFontFace(const String& file_path, const String& family, Style::FontStyle style,
                  Style::FontWeight weight = Style::FontWeight::Auto, bool fallback_face = false);
// Null before Initialise.
FontEngineInterface* GetFontEngineInterface();

// Null when the name is taken or the engine is not running. The context is
// owned by the engine until RemoveContext or Shutdown.
Context* CreateContext(const String& name, Vector2i dimensions, RenderInterface* render_interface = nullptr,
                       TextInputHandler* text_input_handler = nullptr);
Context* GetContext(const String& name);
bool RemoveContext(const String& name);

// Every texture made through the render interface (or through every one
// when null) is released; pictures and glyphs are made again on next use.
void ReleaseTextures(RenderInterface* render_interface = nullptr);
// Textures and geometry made through the render interface (every one when
// null) are released while the host can still free them.
void ReleaseRenderManagers(RenderInterface* render_interface = nullptr);

namespace Factory {
// Forgets the parsed style sheets, so linked sheets are read again.
void ClearStyleSheetCache();
}  // namespace Factory

}  // namespace doc

#endif
