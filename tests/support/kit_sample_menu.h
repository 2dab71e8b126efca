// The sample game's in-game menu and its picture: the hooks its options give
// the kit's menu, and the game's own moving frame with the menu's picture
// blended over it through a streaming texture, as a game built on the kit
// does. Shared by the sample game program (tests/programs/kit_game.cpp), its
// tests and the menu's benchmark. Header-only, without the test framework.
#ifndef TESTS_SUPPORT_KIT_SAMPLE_MENU_H
#define TESTS_SUPPORT_KIT_SAMPLE_MENU_H

#include "orvex/menu/game_menu.h"
#include "tests/support/kit_sample_game.h"

#include <SDL3/SDL_render.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace kv3test {

// The game's ground, and the square that moves over it along the top.
inline constexpr SDL_Color kSampleGround{0x2A, 0x6F, 0x97, 0xFF};
inline constexpr SDL_Color kSampleSquare{0xF4, 0xD0, 0x3F, 0xFF};

// What the sample game tells its menu.
struct SampleMenuSetup {
    std::string name = kSampleName;
    std::string version = "1.2";
    std::string data_folder;
    std::string files_folder;
    std::string log_file;
    std::vector<std::string> entries;  // the game's own entries, always available
    // One more entry that is never available, with its note (none when the
    // label is empty).
    std::string unavailable_entry;
    std::string unavailable_note;
    std::string start_note;
    std::string logo;  // a PNG file for the header
    std::string report_address;  // the game's page for problem reports
    // What holds the game's settings in the data folder; with any, RESET
    // SETTINGS is offered and the game's reset prints "sample: settings
    // reset".
    std::vector<std::string> settings_entries;
    // CHANGE is offered; the game's change prints "sample: change files".
    bool change_files = false;
    // Its update source, complete when the catalog and the key are given:
    // the repository "sample-quest", tags "v" and a version, file:/// and
    // local test addresses allowed.
    std::string catalog;
    std::string key;
    std::string tag;
    orvex::CopyKind copy_kind = orvex::CopyKind::unknown;
    std::vector<std::string> after_update;  // the words the updated copy starts with
};

// The menu's hooks for `setup`. `running` answers the keeps-running hook (an
// empty one leaves the hook out: the game pauses behind the menu); `picture`
// gets the menu's picture; an entry's action prints "sample: LABEL".
inline orvex::sdl::MenuHooks sample_menu_hooks(const SampleMenuSetup& setup, SDL_Window* window,
                                               std::function<void(const orvex::sdl::MenuFrame&)> picture,
                                               std::function<bool()> running)
{
    orvex::sdl::MenuHooks hooks;
    hooks.window = window;
    hooks.frame_hook = std::move(picture);
    hooks.keeps_running_hook = std::move(running);
    hooks.game_name = setup.name;
    hooks.version = setup.version;
    hooks.data_folder = setup.data_folder;
    hooks.log_file = setup.log_file;
    hooks.files_folder = setup.files_folder;
    hooks.start_note = setup.start_note;
    hooks.game_report_address = setup.report_address;
    hooks.settings_entries = setup.settings_entries;
    if (!setup.settings_entries.empty()) {
        hooks.reset_hook = [] {
            std::printf("sample: settings reset\n");
            std::fflush(stdout);
            return true;
        };
    }
    if (setup.change_files) {
        hooks.change_files_hook = [] {
            std::printf("sample: change files\n");
            std::fflush(stdout);
        };
    }
    hooks.update_source.key = kSampleKey;
    hooks.copy_kind = setup.copy_kind;
    if (!setup.catalog.empty() && !setup.key.empty()) {
        orvex::sdl::UpdateSource& source = hooks.update_source;
        source.repo = "sample-quest";
        source.tag_prefix = "v";
        source.tag = setup.tag;
        source.kind = setup.copy_kind;
        source.catalogs = {setup.catalog};
        source.keys = {setup.key};
        source.arguments = setup.after_update;
        source.allow_file = true;
    }
    for (const std::string& label : setup.entries) {
        hooks.items.push_back({label, [label] {
                                   std::printf("sample: %s\n", label.c_str());
                                   std::fflush(stdout);
                               },
                               {}, {}});
    }
    if (!setup.unavailable_entry.empty()) {
        hooks.items.push_back({setup.unavailable_entry, {}, [] { return false; }, setup.unavailable_note});
    }
    return hooks;
}

// The game's window contents: its own frame, then the menu's picture over
// it when the menu gave one this frame.
class SampleScreen {
public:
    explicit SampleScreen(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~SampleScreen() { SDL_DestroyTexture(texture_); }
    SampleScreen(const SampleScreen&) = delete;
    SampleScreen& operator=(const SampleScreen&) = delete;

    // The game's own frame: the ground, and the square a step further along
    // the top each frame, so that frames differ.
    void draw_game(std::uint64_t frame)
    {
        int width = 0;
        int height = 0;
        SDL_GetCurrentRenderOutputSize(renderer_, &width, &height);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, kSampleGround.r, kSampleGround.g, kSampleGround.b, kSampleGround.a);
        SDL_RenderClear(renderer_);
        const float side = static_cast<float>(height) / 10.0f;
        const float room = static_cast<float>(width) - side;
        const float step = static_cast<float>(frame % 120) / 120.0f;
        const SDL_FRect square{room * step, side / 2.0f, side, side};
        SDL_SetRenderDrawColor(renderer_, kSampleSquare.r, kSampleSquare.g, kSampleSquare.b, kSampleSquare.a);
        SDL_RenderFillRect(renderer_, &square);
        shown_ = false;
    }

    // The menu's picture for this frame, uploaded only when it is a new one.
    // False when it could not be uploaded.
    bool take(const orvex::sdl::MenuFrame& picture)
    {
        if (texture_ == nullptr || texture_w_ != picture.width || texture_h_ != picture.height) {
            SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                         picture.width, picture.height);
            if (texture_ == nullptr) {
                return false;
            }
            SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
            texture_w_ = picture.width;
            texture_h_ = picture.height;
            uploaded_ = false;
        }
        if (!uploaded_ || picture.serial != serial_) {
            if (!SDL_UpdateTexture(texture_, nullptr, picture.pixels, picture.pitch)) {
                return false;
            }
            uploaded_ = true;
            serial_ = picture.serial;
        }
        shown_ = true;
        return true;
    }

    // Blends the picture taken this frame over the whole window.
    void blend()
    {
        if (shown_ && texture_ != nullptr) {
            SDL_RenderTexture(renderer_, texture_, nullptr, nullptr);
        }
    }

private:
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texture_w_ = 0;
    int texture_h_ = 0;
    std::uint64_t serial_ = 0;
    bool uploaded_ = false;
    bool shown_ = false;
};

} // namespace kv3test

#endif
