// The launcher's side of the file and folder pickers: asking, opening after
// the notice frame, and taking the answer on the main thread.
#include "screens/launcher.h"

#include "upgrades/run_games.h"

namespace sdlfe {

namespace {

// The screen model and the run loop read these copies of the picker's flags.
void copy_picker_flags(Launcher& launcher)
{
    launcher.view.picker_notice = launcher.picker.notice();
    launcher.view.picker_folder = launcher.picker.folder();
    launcher.view.picker_open = launcher.picker.wanted();
}

} // namespace

void Launcher::want_picker(int purpose, const SDL_DialogFileFilter* filters, int filter_count)
{
    picker.want_file(purpose, PickerFilters{filters, filter_count});
    copy_picker_flags(*this);
}

void Launcher::want_folder_picker(int purpose)
{
    picker.want_folder(purpose);
    copy_picker_flags(*this);
}

void Launcher::open_picker()
{
    if (!picker.wanted() || !picker.notice()) {
        copy_picker_flags(*this);
        return;
    }
    std::optional<pickers_detail::PlaceGame> place_game;
    if (view.page.game >= 0 && static_cast<std::size_t>(view.page.game) < upgrades::update::game_count()) {
        const upgrades::update::GameRow& row = upgrades::update::game_row(upgrades::update::to_game(view.page.game));
        place_game = pickers_detail::PlaceGame{row.key, row.name, row.program};
    }
    picker.open(window, place_game ? &*place_game : nullptr, [this](const std::string& path) { screenshot(path); },
                options.script);
    copy_picker_flags(*this);
}

std::optional<PickerTaken> Launcher::take_picker_answer()
{
    std::optional<PickerTaken> taken = picker.take();
    copy_picker_flags(*this);
    return taken;
}

void Launcher::picker_focus_lost() { picker.focus_lost(); }

} // namespace sdlfe
