#ifndef UI_LAUNCHER_UI_H
#define UI_LAUNCHER_UI_H

#include "ui/text/text_measure.h"
#include "ui/model/ui_model.h"
#include "ui/model/update_button.h"

#include <memory>
#include <optional>
#include <string>

struct SDL_Renderer;

namespace sdlfe {

// The launcher's screen: the document "launcher.rml" with the screen model
// bound to it as the data model "launcher", drawn through an SDL renderer.
// It has no event listeners: the run loop feeds it the pointer, asks which
// button lies under it and decides what a press does.
//
// Calling order: init, set_art_folder, attach_renderer; then every frame
// set_model, update (set_model and update once more when update gives true),
// render; shutdown before the SDL renderer goes. Main thread only.
class LauncherUi final : public TextMeasurer {
public:
    // Touches nothing of the document engine.
    LauncherUi();
    // shutdown, then the engine is stopped.
    ~LauncherUi() override;
    LauncherUi(const LauncherUi&) = delete;
    LauncherUi& operator=(const LauncherUi&) = delete;

    // Starts the document engine reading from folder (which holds the "ui"
    // folder and the pictures) and registers the families "title" and
    // "body" from the two font files. A font that cannot be read leaves its
    // family without a face. False when the engine does not start.
    bool init(const std::string& folder, const std::string& title_font, const std::string& body_font);
    // The second folder pictures are looked for in.
    void set_art_folder(const std::string& folder);
    // Makes the context "launcher" on the renderer (not owned), binds the
    // model and loads "launcher.rml". False when any of that fails.
    bool attach_renderer(SDL_Renderer* renderer);
    // This frame's model and selected button index (-1 for none). The model
    // reaches the document only when it differs from the last one handed in.
    void set_model(const UiModel& model, int selected);
    // Lays out the frame. True while the output's pixel ratio changed since
    // the model was last copied: the caller then hands the model over again.
    bool update();
    // Clears the output and draws the frame; presenting is the caller's.
    void render();
    // True when render, called now (after update), would draw exactly what
    // it drew the last time: a window still showing that frame need not be
    // drawn or presented again. After still_frames_kept such frames in a row
    // the kept picture of the screen is let go, until paint changes again.
    bool unchanged();
    static constexpr int still_frames_kept = 120;

    // Index of the button under the pointer, -1 for none.
    int button_at_pointer() const;
    // Scrolls the panel holding that button into view.
    void scroll_to_button(int index);
    // Scrolls the notes page by lines (negative scrolls up), held inside it.
    // Gives what the update after it gives.
    bool scroll_notes(float lines);
    // Sets the main list's scroll position, in pixels at ratio 1.
    bool set_list_scroll(float position);

    // Holds the pulse of a pulsing button at that time in milliseconds, a
    // decimal text, so that pictures of it can be compared; none lets it
    // follow the clock.
    void hold_pulse_at(std::optional<std::string> ms);

    // Pointer input in output pixels.
    void mouse_move(float x, float y);
    void mouse_button(bool down);
    void mouse_wheel(float dy);
    void mouse_leave();

    // Width of the text in the family "body" (body true) or "title" at size
    // pixels, the ratio not applied; 0 before init or without a face.
    int text_width(const std::string& text, int size, bool body) const override;
    // Line spacing of that family at size pixels; 0 before init or without
    // a face.
    int line_height(int size, bool body) const override;

    // True while a document is loaded.
    bool ready() const;
    // Removes the context and frees what the engine made through the SDL
    // renderer, while it still exists. Afterwards nothing is drawn and input
    // is ignored.
    void shutdown();

    class Impl;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace sdlfe

#endif
