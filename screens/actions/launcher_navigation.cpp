// Keyboard, gamepad and scripted focus steps over the current screen's
// buttons; every press ends in the one dispatcher, as a click does.
#include "screens/launcher.h"

#include "ui/focus_navigation.h"
#include "ui/menu_sounds.h"

#include <cstdio>

namespace sdlfe {

namespace {

// The launcher's buttons and focus as the focus steps see them. The focus
// and hover are copied in and the focus is copied back after each step.
class LauncherFocus : public FocusScreen {
public:
    explicit LauncherFocus(Launcher& launcher) : launcher_(launcher)
    {
        focus = launcher.view.focus;
        hovered = launcher.view.hover;
    }

    int button_count() const override { return static_cast<int>(launcher_.view.buttons.size()); }
    bool takes_presses(int index) const override { return button(index).enabled; }
    int button_id(int index) const override { return button(index).id; }
    std::string script_name(int index) const override { return button(index).name; }
    std::string label(int index) const override { return button(index).label; }
    bool main_screen() const override { return launcher_.view.screen == Launcher::ScreenKind::main; }
    int update_all_state() const override { return launcher_.view.update_all.state; }
    BackPresses back_presses() const override
    {
        return {Launcher::id_back, Launcher::id_box_close_button, Launcher::id_box_close, Launcher::id_quit};
    }
    void activate(int id) override
    {
        launcher_.actions.activate(id);
        // A press may build another screen with a focus of its own.
        focus = launcher_.view.focus;
        hovered = launcher_.view.hover;
    }
    void focus_moved(int index) override
    {
        launcher_.view.focus = index;
        launcher_.refresh();
        launcher_.ui.scroll_to_button(index);
        play_menu_sound(launcher_.audio.sounds, 0);
    }
    void log(const std::string& line) override
    {
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
    }

private:
    const Launcher::Button& button(int index) const { return launcher_.view.buttons[static_cast<std::size_t>(index)]; }

    Launcher& launcher_;
};

} // namespace

void Launcher::navigate(int direction)
{
    LauncherFocus screen(*this);
    sdlfe::navigate(screen, direction);
    view.focus = screen.focus;
}

void Launcher::navigate_words(const char* words)
{
    if (words == nullptr) {
        return;
    }
    // Word by word, so that a press that builds another screen is seen by
    // the next word.
    for (const std::string& word : nav_words(words)) {
        LauncherFocus screen(*this);
        sdlfe::navigate_words(screen, word.c_str());
        view.focus = screen.focus;
    }
}

} // namespace sdlfe
