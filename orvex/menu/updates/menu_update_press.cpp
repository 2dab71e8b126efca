// What the update buttons do: the check-at-start choice, CHECK NOW, UPDATE
// NOW with its question, the release page, and the prompt's answers.
#include "orvex/menu/menu_impl.h"
#include "orvex/update/notes/update_choices.h"

namespace orvex::sdl {

void GameMenu::Impl::save_ask_at_start()
{
    // Without a data folder the choice lives as long as the menu: it is
    // never written into whatever the working folder is.
    if (hooks.data_folder.empty()) {
        return;
    }
    orvex::UpdateChoices choices = orvex::read_update_choices(hooks.data_folder);
    choices.ask_at_start = ask_at_start;
    if (!orvex::write_update_choices(hooks.data_folder, choices)) {
        log("menu: the update choices could not be saved in " + hooks.data_folder);
    }
}

void GameMenu::Impl::press_update(int id)
{
    switch (id) {
    case 40:
        ask_at_start = !ask_at_start;
        dirty = true;
        save_ask_at_start();
        log(std::string("menu: check at start: ") + (ask_at_start ? "on" : "off"));
        break;
    case 41:
        update_now(Work::check);
        break;
    case 42:
        confirm_update = true;
        dirty = true;
        focus = 44;
        status.clear();
        break;
    case 43:
        focus = 43;
        update_now(Work::update);
        break;
    case 44:
        confirm_update = false;
        dirty = true;
        focus = 42;
        break;
    case 45:
        log("menu: open the release page: " + known_update.page);
        open_release_page(known_update.page);
        break;
    case 46:
        if (news_from_launcher) {
            break;
        }
        log("menu: the update prompt: UPDATE NOW");
        confirm_update = true;
        prompt_open = false;
        focus = known_update.state == 2 && !known_update.downloads.empty() && update_refusal.empty() ? 43 : 45;
        dirty = true;
        unfinished_version.clear();
        break;
    case 47:
        close();
        break;
    case 48:
        log("menu: the update prompt: DON'T ASK AGAIN");
        ask_at_start = false;
        save_ask_at_start();
        prompt_open = false;
        close();
        break;
    case 49:
        log("menu: the update prompt: the release page " + known_update.page);
        open_release_page(known_update.page);
        close();
        break;
    default:
        break;
    }
}

} // namespace orvex::sdl
