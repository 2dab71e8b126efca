// The engine's process-wide state. It lives in one function-local object so
// that nothing is built before main and a Shutdown leaves it clean for the
// next Initialise.
#include "ui/doc/core.h"

#include "ui/doc/context.h"
#include "ui/doc/file_interface.h"
#include "ui/doc/private/engine_state.h"
#include "ui/doc/system_interface.h"

namespace doc {

// The function-local static is built on first call and stays the same object across every
// Initialise and Shutdown pair.
EngineState& GetEngineState() {
  static EngineState state;
  return state;
}

void SetSystemInterface(SystemInterface* system_interface) { GetEngineState().system_interface = system_interface; }

SystemInterface* GetSystemInterface() {
  EngineState& state = GetEngineState();
  if (state.system_interface) return state.system_interface;
  // The fallback is built the first time no host interface is set, and it is reused after that.
  static SystemInterface fallback;
  return &fallback;
}

void SetFileInterface(FileInterface* file_interface) { GetEngineState().file_interface = file_interface; }

FileInterface* GetFileInterface() {
  EngineState& state = GetEngineState();
  if (state.file_interface) return state.file_interface;
  static DefaultFileInterface fallback;
  return &fallback;
}

bool Initialise() {
  EngineState& state = GetEngineState();
  // A second Initialise keeps the existing font engine. After Shutdown, a fresh one is made.
  if (!state.font_engine) state.font_engine = std::make_unique<FreeTypeFontEngine>();
  state.initialised = true;
  return true;
}

void Shutdown() {
  EngineState& state = GetEngineState();
  // Contexts go first, destroying their documents before the resources those documents used are
  // released. The font engine is reset last because releasing the render managers calls into it.
  state.contexts.clear();
  state.style_sheet_cache.clear();
  ReleaseRenderManagers();
  state.font_engine.reset();
  state.initialised = false;
}

Context* CreateContext(const String& name, Vector2i dimensions, RenderInterface* render_interface,
                       TextInputHandler*) {
  EngineState& state = GetEngineState();
  if (!state.initialised) {
    Log::Message(Log::LT_ERROR, "cannot create context '" + name + "': the engine is not initialised");
    return nullptr;
  }
  // Context names are unique. The check is a linear search over every context.
  if (GetContext(name)) {
    Log::Message(Log::LT_ERROR, "context '" + name + "' exists already");
    return nullptr;
  }
  // The engine state owns the context. The returned pointer stays valid until RemoveContext or
  // Shutdown erases it.
  state.contexts.push_back(std::make_unique<Context>(name, dimensions, render_interface));
  return state.contexts.back().get();
}

Context* GetContext(const String& name) {
  for (auto& context : GetEngineState().contexts)
    if (context->GetName() == name) return context.get();
  return nullptr;
}

bool RemoveContext(const String& name) {
  auto& contexts = GetEngineState().contexts;
  for (auto it = contexts.begin(); it != contexts.end(); ++it) {
    if ((*it)->GetName() != name) continue;
    // Erasing destroys the context and its documents. The loop returns at once because the
    // iterator is no longer valid.
    contexts.erase(it);
    return true;
  }
  return false;
}

void Factory::ClearStyleSheetCache() { GetEngineState().style_sheet_cache.clear(); }

}  // namespace doc
