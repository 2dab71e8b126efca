/*
 * Draws a context's shown documents and releases render resources per host. Render takes the
 * engine's picture cache for this context's render interface and hands each shown, laid-out
 * document to its KeptDrawing. It allows a kept picture only while exactly one document is shown,
 * and it records that document in rendered_alone_. KeptAlone compares against rendered_alone_, so
 * RendersUnchanged and CoversOutput answer only for the document last drawn alone. ReleaseTextures
 * and ReleaseRenderManagers choose hosts through Hosts and clear each one with Forget.
 */
#include <algorithm>

#include "ui/doc/context.h"
#include "ui/doc/core.h"
#include "ui/doc/kept_drawing.h"
#include "ui/doc/layout_engine.h"
#include "ui/doc/painter.h"
#include "ui/doc/private/engine_state.h"

namespace doc {

namespace {

// Pictures and glyphs of this host are made again on next use, and picture
// sizes may differ then, so its documents are laid out again.
void Forget(EngineState& state, RenderInterface& render, bool detach) {
  auto found = state.pictures.find(&render);
  // The cache releases what it holds through this host, but the map entry stays; only
  // ReleaseRenderManagers erases it.
  if (found != state.pictures.end()) found->second.Release(render);
  if (state.font_engine) {
    // Detaching is used when the host is going away entirely. Otherwise only the font resources
    // made through it are released.
    if (detach) {
      state.font_engine->DetachRenderInterface(render);
    } else {
      state.font_engine->ReleaseFontResources(render);
    }
  }
  for (auto& context : state.contexts) {
    if (context->GetRenderInterface() != &render) continue;
    for (int i = 0; i < context->GetNumDocuments(); ++i) {
      LayoutEngine::Invalidate(*context->GetDocument(i));
      // The kept drawing is dropped as well, so no later frame is drawn from a picture whose
      // resources were released.
      KeptDrawing::Release(*context->GetDocument(i));
    }
  }
}

std::vector<RenderInterface*> Hosts(EngineState& state, RenderInterface* only) {
  // A named host is taken as given, even if nothing has used it yet.
  if (only) return {only};
  std::vector<RenderInterface*> hosts;
  // The map keys are unique already. The find below only skips context hosts that were listed
  // here.
  for (auto& [render, pictures] : state.pictures) hosts.push_back(render);
  for (auto& context : state.contexts) {
    RenderInterface* render = context->GetRenderInterface();
    if (render && std::find(hosts.begin(), hosts.end(), render) == hosts.end()) hosts.push_back(render);
  }
  return hosts;
}

}  // namespace

bool Context::Render() {
  EngineState& state = GetEngineState();
  // Nothing is drawn, and false is returned, when there is no host or before Initialise.
  if (!render_interface_ || !state.font_engine) return false;
  PictureCache& pictures = state.pictures[render_interface_];
  // A picture of the whole output stands for its one document only.
  const auto shown = std::count_if(documents_.begin(), documents_.end(), [](const auto& d) { return d->IsShown(); });
  // It is reset before the loop, so a frame with zero or several shown documents leaves it null.
  rendered_alone_ = nullptr;
  for (auto& document : documents_) {
    if (!document->IsShown()) continue;
    LayoutEngine* layout = LayoutEngine::Of(*document);
    if (!layout) continue;
    // If the one shown document has no layout, it is skipped above and rendered_alone_ stays null.
    if (shown == 1) rendered_alone_ = document.get();
    KeptDrawing::Of(*document).Render(*document, *render_interface_, *state.font_engine, *layout, pictures,
                                      dimensions_, keep_drawing_ && shown == 1);
  }
  return true;
}

const ElementDocument* Context::KeptAlone() const {
  if (!keep_drawing_ || !render_interface_) return nullptr;
  const ElementDocument* only = nullptr;
  for (const auto& document : documents_) {
    if (!document->IsShown()) continue;
    if (only) return nullptr;
    only = document.get();
  }
  // The result is null when kept drawing is off, when zero or several documents are shown, when
  // the shown one is not the one last drawn alone, or when it lacks a kept drawing or a layout.
  return only == rendered_alone_ && only && only->drawing_ && LayoutEngine::Of(*only) ? only : nullptr;
}

bool Context::RendersUnchanged() const {
  const ElementDocument* only = KeptAlone();
  return only && only->drawing_->Repeats(*only, *render_interface_, *LayoutEngine::Of(*only), dimensions_);
}

bool Context::CoversOutput() const {
  const ElementDocument* only = KeptAlone();
  return only && only->drawing_->CoversOutput(*only, *render_interface_, *LayoutEngine::Of(*only), dimensions_);
}

void Context::DropKeptPictures() {
  for (auto& document : documents_) {
    // Only the pictures go; the KeptDrawing objects stay attached to their documents.
    if (document->drawing_) document->drawing_->DropPicture();
  }
}

void ReleaseTextures(RenderInterface* render_interface) {
  EngineState& state = GetEngineState();
  for (RenderInterface* render : Hosts(state, render_interface)) Forget(state, *render, false);
}

void ReleaseRenderManagers(RenderInterface* render_interface) {
  EngineState& state = GetEngineState();
  for (RenderInterface* render : Hosts(state, render_interface)) {
    Forget(state, *render, true);
    // Hosts returned its own vector, so erasing map entries here does not disturb the loop.
    state.pictures.erase(render);
  }
}

}  // namespace doc
