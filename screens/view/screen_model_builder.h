// Builds a frame's screen model from the launcher's state, which it only
// reads; the game page's notes are the one thing it keeps between frames.
#ifndef SCREENS_VIEW_SCREEN_MODEL_BUILDER_H
#define SCREENS_VIEW_SCREEN_MODEL_BUILDER_H

#include "ui/model/ui_model.h"
#include "upgrades/notes/release_notes.h"

#include <string>
#include <vector>

namespace sdlfe {

class Launcher;

// The game page's notes as last worked out, with what they came from: a
// release body may be long, so its lines are worked out again only when the
// notes, the check or the installed version changed, not on every frame.
struct PageNotes {
    int game = -1;
    int state = 0;
    std::string installed;
    std::string newest;
    std::vector<upgrades::update::Note> notes;
    UiLines lines;
};

// One frame's model: what every screen shows, with long texts fitted to
// their places. Main thread only.
class ScreenModelBuilder {
public:
    // `made` outlives the builder: the page notes kept from earlier frames.
    ScreenModelBuilder(const Launcher& launcher, PageNotes& made);

    UiModel build() const;

private:
    // The text cut to `lines` lines of `width` at `size` in the title face;
    // a cut is logged once per place and text.
    std::string fit_text(const std::string& text, int size, int width, int lines, const char* place) const;

    // The steps of build, in order.
    void add_buttons_and_panels(UiModel& model) const;
    void add_main_screen_status(UiModel& model) const;
    void add_heading(UiModel& model) const;
    void add_content(UiModel& model) const;
    void fit_texts(UiModel& model) const;

    // Each screen kind's own content.
    void main_content(UiModel& model) const;
    void find_content(UiModel& model) const;
    void confirm_content(UiModel& model) const;
    void confirm_fits(UiModel& model) const;
    void work_content(UiModel& model) const;
    void notes_content(UiModel& model) const;
    void update_content(UiModel& model) const;
    void game_page_content(UiModel& model) const;
    void uninstall_lines(UiModel& model, int game) const;
    const UiLines& page_notes(int game) const;

    const Launcher& launcher;
    PageNotes& made;
};

} // namespace sdlfe

#endif
