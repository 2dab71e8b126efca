// Opening a folder, the report page or a release page, and copying a path:
// the buttons of REPORT A PROBLEM, OPEN MY DATA FOLDER and the updates. What opening and copying mean is
// the game's hooks', or SDL's; only whether they worked is shown.
#include "orvex/menu/pages/file_address.h"
#include "orvex/menu/menu_impl.h"
#include "orvex/originals/original_sources.h"
#include "orvex/update/settings/kit_settings.h"

#include <SDL3/SDL_clipboard.h>
#include <SDL3/SDL_misc.h>

namespace orvex::sdl {

namespace {

bool open_through(const std::function<bool(const std::string&)>& open_hook, const std::string& address)
{
    return open_hook ? open_hook(address) : SDL_OpenURL(address.c_str());
}

} // namespace

std::string GameMenu::Impl::report_address() const
{
    if (!report_link_given) {
        const std::string configured = orvex::kit_settings().report_url;
        if (!configured.empty()) {
            return configured;
        }
    }
    return report_link;
}

void GameMenu::Impl::open_report_page()
{
    const std::string address = report_address();
    log("menu: open the report page: " + address);
    if (!open_through(hooks.open_hook, address)) {
        status = "Could not open " + address + ".";
        status_is_error = true;
        dirty = true;
    }
}

bool GameMenu::Impl::open_release_page(const std::string& page)
{
    // The page comes from a release list: only a web page is handed on,
    // never a file or a script address.
    if (orvex::is_https_address(page, false) && open_through(hooks.open_hook, page)) {
        return true;
    }
    status = "Could not open " + page + ".";
    status_is_error = true;
    dirty = true;
    return false;
}

void GameMenu::Impl::open_place(const std::string& path, const std::string& what)
{
    log("menu: open " + what + ": " + path);
    if (open_through(hooks.open_hook, file_address(path))) {
        status.clear();
        status_is_error = false;
    } else {
        // The path as the game gave it: the player knows it, not the address.
        status = "Could not open " + path + ".";
        status_is_error = true;
    }
    dirty = true;
}

void GameMenu::Impl::copy_path(const std::string& path)
{
    log("menu: copy: " + path);
    const bool copied = hooks.copy_hook ? hooks.copy_hook(path) : SDL_SetClipboardText(path.c_str());
    if (copied) {
        status = "Copied: " + path;
        status_is_error = false;
    } else {
        status = "Could not copy the path.";
        status_is_error = true;
    }
    dirty = true;
}

} // namespace orvex::sdl
