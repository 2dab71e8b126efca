#ifndef UI_PRIVATE_LAUNCHER_UI_IMPL_H
#define UI_PRIVATE_LAUNCHER_UI_IMPL_H

#include "ui/doc/rml.h"
#include "ui/launcher_ui.h"
#include "ui/backends/ui_files.h"
#include "ui/model/ui_model.h"
#include "ui/backends/ui_renderer.h"
#include "ui/backends/ui_system.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace sdlfe {

// What LauncherUi holds. Everything here belongs to the main thread.
class LauncherUi::Impl {
public:
    System system_iface;
    Files file_iface;
    Renderer render_iface;
    bool initialised = false;
    // Owned by the engine.
    Rml::Context* context = nullptr;
    Rml::ElementDocument* document = nullptr;
    Rml::DataModelHandle model_handle;
    // The bound copy, its texts prepared for display.
    UiModel model;
    // The last model handed in, unprepared: what the change test compares.
    UiModel last_model;
    // Below 0: no button selected.
    int selected = -2;
    // The button groups of model are in the document.
    bool filled = false;
    // Frames in a row that would have drawn what the last one drew.
    int still_frames = 0;
    // The ratio changed since model was last copied.
    bool changed = false;
    std::string last_screen;
    // Scroll top of "list", kept while the main screen is shown.
    float list_scroll = 0.0f;
    // The density-independent pixel ratio that render_iface scales by.
    float ratio = 1.0f;
    // The attached SDL renderer (not owned); null after shutdown.
    SDL_Renderer* target = nullptr;
    // Widths already measured, by size, family and text: the screen model
    // measures the same lines on every pass, and the faces never change
    // once loaded.
    std::unordered_map<std::string, int> widths;
    // What the document was when a fit pass last found nothing to change:
    // fitting depends only on its elements, attributes and classes, its
    // layout and the ratio, so while none of these moved it is not walked.
    struct FitState {
        const Rml::ElementDocument* document = nullptr;
        std::uint64_t tree = 0;
        int layouts = 0;
        float ratio = 0.0f;
        bool operator==(const FitState&) const = default;
    };
    std::optional<FitState> fitted;

    bool register_model();
    bool load_document();
    bool update();
    void mark_selected();
    void pulse();
    // See LauncherUi::hold_pulse_at.
    std::optional<std::string> pulse_held_at;
    void show_scroll_marks();
    void shutdown();

    // The steps that write buttons and fitted text into the document.
    // Each writes into model or document only.
    void prepare_texts();
    void fill_buttons();
    // One fit pass over the document's fit elements; true when it changed any.
    bool fit();
    // The text with its spaces widened where the face's space is too narrow
    // to read at its size.
    std::string widen(Rml::FontFaceHandle face, const std::string& text) const;
};

} // namespace sdlfe

#endif
