// The kit's sample game, "Sample Quest": a game built on the kit as far as
// the tests, the gallery and the benchmarks need one. Its first option says
// what it does:
//
//   kit_game --menu [OPTIONS]        the game's window: a moving frame with
//                                    its in-game menu blended over it
//   kit_game --setup [OPTIONS]       the kit's setup window for the game's
//                                    original files; prints what it gave
//                                    back as one JSON line
//   kit_game --record FILE [WORDS]   writes its command line, its working
//                                    folder and ORVEX_SETUP_AFTER into FILE,
//                                    as a program the menu starts for the
//                                    game's setup sees them
//
// --menu's options:
//   --window WxH          the window's size (1280x720)
//   --name TEXT, --version TEXT
//   --data DIR, --files DIR, --log FILE
//                         the data folder, the game files in use, the log
//   --entry LABEL         one of the game's own entries (again for more)
//   --unavailable LABEL NOTE
//                         an entry that is not available, with its note
//   --start-note TEXT     the note the corner shows after the start
//   --report URL          the game's page for problem reports
//   --settings ENTRY      a file or folder of the data folder that holds
//                         settings (again for more): RESET SETTINGS offered
//   --change-files        GAME FILES offers CHANGE
//   --logo PNG            the picture in the menu's header
//   --running             the game runs on behind the open menu
//   --open                the menu opens at once
//   --frames N            ends after N frames (else at a quit request)
//   --clock-step MS       the menu's clock moves MS milliseconds a frame,
//                         from 0 (else it is SDL's)
//   --shot FILE           a BMP of the last frame's window
//   --tab N               the tab --open opens (0)
//   --catalog URL, --key HEX, --tag TAG
//                         the game's update source: its signed catalog, the
//                         key that signs it, this copy's release tag
//   --copy-kind NAME      how this copy is installed (folder, appimage, ...)
//   --after-update WORD   a word the updated copy starts with (again for more)
//   --press ID            presses the menu's button ID once the start-up
//                         check is taken and no update job runs; one press
//                         a frame, in order (again for more)
//   --offer TAG           the menu holds a sample offer of TAG: notes, a
//                         signed download of 1.5 MB, a release page
//   --prompt              the update prompt opens at once
//   --page-shots DIR      a BMP of the window each time the open menu shows
//                         a new picture, as DIR/page-N.bmp for tab N (the
//                         last one of each tab stays)
//   --start-setup WORDS   (the rest of the line) after the frames, starts
//                         this program again, for its setup, with the words
//
// Escape, when the menu does not take it, ends the game. At its end it
// prints "sample: quit events N": the quit requests it saw.
//
// --setup's options:
//   --user DIR, --files DIR, --in-use DIR, --downloads DIR, --program DIR
//                         the player's folder, where the files go, the
//                         files in use now, where downloads go, the
//                         program's folder
//   --look-first PATH     looked at when the window opens
//   --look-waits-for PATH every file the look judges waits until PATH is
//                         there (at most 30 s): a look that cannot end
//                         before the window's first frame is saved
//   --notice TEXT, --in-use-words TEXT
//   --may-play            with files in use, PLAY keeps them
//   --headless            nobody watches
//   --size WxH            the window's size asked for (0x0 and up)
//   --catalog URL         a catalog address (again for more)
//   --key HEX             a key the catalog is signed with (again for more)
//   --version TEXT        the game's version for the catalog
//   --needs               the game needs two other games' files, looked
//                         for at the window's start
// Its log lines begin "setup: "; its last line is the result:
// {"outcome":0,"folder":"...","error":"","need_folders":[...],
// "launcher_started":false}.
//
// Exit codes: 0 done (for --setup whatever the outcome), 2 a wrong command
// line, 3 SDL failed, 4 the shot or the record could not be written, 5 the
// setup program did not start.
#include "orvex/menu/game_menu.h"
#include "orvex/menu/menu_impl.h"
#include "orvex/update/copy_kind.h"
#include "orvex/menu/pages/setup_program.h"
#include "orvex/sdl/theme/theme.h"
#include "orvex/setup/run_setup.h"
#include "orvex/text/json.h"
#include "tests/support/kit_sample_game.h"
#include "tests/support/kit_sample_menu.h"

#include <SDL3/SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

struct MenuRun {
    kv3test::SampleMenuSetup setup;
    int width = 1280;
    int height = 720;
    bool running = false;
    bool open = false;
    long frames = 0;  // 0: until a quit request
    long clock_step = 0;  // milliseconds a frame; 0: SDL's clock
    std::string shot;
    std::string page_shots;
    bool start_setup = false;
    std::vector<std::string> setup_words;
    int tab = 0;
    std::vector<int> presses;
    std::string offer;
    bool prompt = false;
};

bool read_copy_kind(const std::string& name, orvex::CopyKind& kind)
{
    for (int k = 0; k <= 6; ++k) {
        if (name == orvex::copy_kind_name(k)) {
            kind = static_cast<orvex::CopyKind>(k);
            return true;
        }
    }
    return false;
}

// The sample offer the gallery pictures: two releases' notes, one signed
// download of 1.5 MB and the release page.
orvex::UpdateCheck sample_offer(const std::string& tag)
{
    orvex::UpdateCheck check;
    check.state = 2;
    check.tag = tag;
    check.page = "https://example.org/sample-quest/releases/" + tag;
    orvex::UpdateDownload download;
    download.home = "github";
    download.package.name = "sample-quest-" + tag + ".zip";
    download.package.size = 1500000;
    check.downloads.push_back(download);
    check.notes.push_back({tag, "## New\n* **Harbour** district with three quests\n- Faster loading of `saves`\n"
                                "* Controller rumble can be turned off"});
    check.notes.push_back({"v1.3.9", "## Fixes\n* The bridge no longer drops the cart\n* Sound after alt-tab"});
    check.message = "Sample Quest " + tag + " is out.";
    return check;
}

// WxH with each side from `least` to 8192.
bool read_size(const std::string& text, int& width, int& height, long least)
{
    const std::size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) {
        return false;
    }
    char* end = nullptr;
    const long w = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + x) {
        return false;
    }
    const long h = std::strtol(text.c_str() + x + 1, &end, 10);
    if (*end != '\0' || w < least || h < least || w > 8192 || h > 8192) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Takes the word after words[i] as an option's value and steps past it;
// false when the command line ends first.
bool take_value(const std::vector<std::string>& words, std::size_t& i, std::string& into)
{
    if (i + 1 >= words.size()) {
        return false;
    }
    into = words[++i];
    return true;
}

// False, with a line on standard error, for a wrong command line.
bool read_menu_options(const std::vector<std::string>& words, MenuRun& run)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        auto value = [&](std::string& into) { return take_value(words, i, into); };
        std::string text;
        bool ok = true;
        if (word == "--window") {
            ok = value(text) && read_size(text, run.width, run.height, 64);
        } else if (word == "--name") {
            ok = value(run.setup.name);
        } else if (word == "--version") {
            ok = value(run.setup.version);
        } else if (word == "--data") {
            ok = value(run.setup.data_folder);
        } else if (word == "--files") {
            ok = value(run.setup.files_folder);
        } else if (word == "--log") {
            ok = value(run.setup.log_file);
        } else if (word == "--entry") {
            ok = value(text);
            run.setup.entries.push_back(text);
        } else if (word == "--unavailable") {
            ok = value(run.setup.unavailable_entry) && value(run.setup.unavailable_note);
        } else if (word == "--start-note") {
            ok = value(run.setup.start_note);
        } else if (word == "--logo") {
            ok = value(run.setup.logo);
        } else if (word == "--report") {
            ok = value(run.setup.report_address);
        } else if (word == "--settings") {
            ok = value(text);
            run.setup.settings_entries.push_back(text);
        } else if (word == "--change-files") {
            run.setup.change_files = true;
        } else if (word == "--page-shots") {
            ok = value(run.page_shots);
        } else if (word == "--running") {
            run.running = true;
        } else if (word == "--open") {
            run.open = true;
        } else if (word == "--frames") {
            ok = value(text);
            run.frames = std::strtol(text.c_str(), nullptr, 10);
            ok = ok && run.frames > 0 && run.frames <= 1000000;
        } else if (word == "--clock-step") {
            ok = value(text);
            run.clock_step = std::strtol(text.c_str(), nullptr, 10);
            ok = ok && run.clock_step > 0 && run.clock_step <= 3600000;
        } else if (word == "--shot") {
            ok = value(run.shot);
        } else if (word == "--start-setup") {
            run.start_setup = true;
            run.setup_words.assign(words.begin() + static_cast<long>(i) + 1, words.end());
            break;
        } else if (word == "--tab") {
            ok = value(text);
            run.tab = static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
            ok = ok && run.tab >= 0 && run.tab <= 5;
        } else if (word == "--catalog") {
            ok = value(run.setup.catalog);
        } else if (word == "--key") {
            ok = value(run.setup.key);
        } else if (word == "--tag") {
            ok = value(run.setup.tag);
        } else if (word == "--copy-kind") {
            ok = value(text) && read_copy_kind(text, run.setup.copy_kind);
        } else if (word == "--after-update") {
            ok = value(text);
            run.setup.after_update.push_back(text);
        } else if (word == "--press") {
            ok = value(text);
            run.presses.push_back(static_cast<int>(std::strtol(text.c_str(), nullptr, 10)));
        } else if (word == "--offer") {
            ok = value(run.offer);
        } else if (word == "--prompt") {
            run.prompt = true;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "kit_game: %s: a wrong or missing value\n", word.c_str());
            return false;
        }
    }
    if (!run.shot.empty() && run.frames == 0) {
        std::fprintf(stderr, "kit_game: --shot needs --frames\n");
        return false;
    }
    return true;
}

// The window's picture as a BMP file.
bool save_shot(SDL_Renderer* renderer, const std::string& path)
{
    SDL_Surface* read = SDL_RenderReadPixels(renderer, nullptr);
    SDL_Surface* flat = read != nullptr ? SDL_ConvertSurface(read, SDL_PIXELFORMAT_XRGB8888) : nullptr;
    const bool saved = flat != nullptr && SDL_SaveBMP(flat, path.c_str());
    if (!saved) {
        std::fprintf(stderr, "kit_game: the shot %s: %s\n", path.c_str(), SDL_GetError());
    }
    SDL_DestroySurface(flat);
    SDL_DestroySurface(read);
    return saved;
}

// The game's loop: events to the menu first, then the game's frame, the
// menu's frame and its picture over the game's.
int play(const MenuRun& run, SDL_Window* window, SDL_Renderer* renderer)
{
    kv3test::SampleScreen screen(renderer);
    bool upload_failed = false;
    std::uint64_t picture_serial = 0;
    std::uint64_t shot_serial = 0;
    std::function<bool()> running;
    if (run.running) {
        running = [] { return true; };
    }
    orvex::sdl::Theme theme;
    theme.logo = run.setup.logo;
    orvex::sdl::MenuHooks hooks = kv3test::sample_menu_hooks(
        run.setup, window,
        [&](const orvex::sdl::MenuFrame& picture) {
            upload_failed |= !screen.take(picture);
            picture_serial = picture.serial;
        },
        running);
    std::uint64_t clock_ms = 0;
    if (run.clock_step > 0) {
        hooks.clock_hook = [&clock_ms] { return clock_ms; };
    }
    if (!run.offer.empty()) {
        hooks.update_source.backup = {"settings.ini"};
    }
    orvex::sdl::GameMenu menu(std::move(hooks), theme);
    orvex::sdl::GameMenu::Impl& inner = menu.inner();
    if (!run.offer.empty()) {
        inner.hold_update(sample_offer(run.offer), "");
        // Pictured as a copy that can update itself, wherever this one lies.
        inner.update_refusal.clear();
    }
    if (run.open) {
        inner.open(run.tab);
    }
    if (run.prompt) {
        inner.open_update_prompt();
    }
    bool quit = false;
    int quits = 0;
    std::size_t pressed = 0;
    for (std::uint64_t frame = 0; !quit; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (menu.handle(event)) {
                continue;
            }
            if (event.type == SDL_EVENT_QUIT || (event.type == SDL_EVENT_KEY_DOWN && event.key.key == SDLK_ESCAPE)) {
                quit = true;
                quits += event.type == SDL_EVENT_QUIT ? 1 : 0;
            }
        }
        const bool idle = !inner.startup_check && inner.work_kind == orvex::sdl::GameMenu::Impl::Work::none;
        if (!quit && idle && pressed < run.presses.size()) {
            std::printf("sample: press %d\n", run.presses[pressed]);
            std::fflush(stdout);
            inner.press(run.presses[pressed++]);
        }
        screen.draw_game(frame);
        clock_ms = frame * static_cast<std::uint64_t>(run.clock_step);
        menu.frame();
        screen.blend();
        if (!run.page_shots.empty() && menu.is_open() && picture_serial != shot_serial) {
            // The sample reads its menu's tab only to name the picture.
            const std::string page = run.page_shots + "/page-" + std::to_string(menu.inner().tab) + ".bmp";
            if (!save_shot(renderer, page)) {
                return 4;
            }
            shot_serial = picture_serial;
        }
        const bool last = run.frames > 0 && frame + 1 >= static_cast<std::uint64_t>(run.frames);
        if (last && !run.shot.empty() && !save_shot(renderer, run.shot)) {
            return 4;
        }
        SDL_RenderPresent(renderer);
        quit = quit || last;
        if (!quit) {
            SDL_Delay(16);
        }
    }
    SDL_Event left;
    while (SDL_PollEvent(&left)) {
        quits += left.type == SDL_EVENT_QUIT ? 1 : 0;
    }
    std::printf("sample: quit events %d\n", quits);
    if (upload_failed) {
        std::fprintf(stderr, "kit_game: the menu's picture could not be uploaded: %s\n", SDL_GetError());
        return 3;
    }
    if (run.start_setup) {
        if (!orvex::sdl::start_setup_program(run.setup_words)) {
            std::fprintf(stderr, "kit_game: the setup program did not start: %s\n", SDL_GetError());
            return 5;
        }
        std::printf("sample: the setup program started\n");
    }
    return 0;
}

int run_menu(const std::vector<std::string>& words)
{
    MenuRun run;
    if (!read_menu_options(words, run)) {
        return 2;
    }
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        std::fprintf(stderr, "kit_game: SDL: %s\n", SDL_GetError());
        return 3;
    }
    SDL_Window* window = SDL_CreateWindow(kv3test::kSampleName, run.width, run.height, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, nullptr) : nullptr;
    int code = 3;
    if (renderer == nullptr) {
        std::fprintf(stderr, "kit_game: the window: %s\n", SDL_GetError());
    } else {
        code = play(run, window, renderer);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return code;
}

// Every probe of `game` judges a file only once `path` is there, or after
// 30 s.
void hold_probes(orvex::sdl::Game& game, const std::string& path)
{
    for (orvex::FileProbe& probe : game.probes.probes) {
        probe.check = [path, check = probe.check](const std::vector<unsigned char>& bytes) {
            const Uint64 until = SDL_GetTicks() + 30000;
            std::error_code error;
            while (!std::filesystem::exists(path, error) && SDL_GetTicks() < until) {
                SDL_Delay(5);
            }
            return check(bytes);
        };
    }
}

struct SetupRun {
    orvex::sdl::Game game = kv3test::sample_game();
    orvex::sdl::SetupOptions options;
};

bool read_setup_options(const std::vector<std::string>& words, SetupRun& run)
{
    orvex::sdl::SetupOptions& options = run.options;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        auto value = [&](std::string& into) { return take_value(words, i, into); };
        std::string text;
        bool ok = true;
        if (word == "--user") {
            ok = value(options.user_folder);
        } else if (word == "--files") {
            ok = value(options.files_folder);
        } else if (word == "--in-use") {
            ok = value(options.in_use);
        } else if (word == "--downloads") {
            ok = value(options.download_folder);
        } else if (word == "--program") {
            ok = value(options.program_folder);
        } else if (word == "--look-first") {
            ok = value(options.look_first);
        } else if (word == "--look-waits-for") {
            ok = value(text);
            if (ok) {
                hold_probes(run.game, text);
            }
        } else if (word == "--notice") {
            ok = value(options.notice);
        } else if (word == "--in-use-words") {
            ok = value(options.in_use_words);
        } else if (word == "--may-play") {
            options.may_play = true;
        } else if (word == "--headless") {
            options.headless = true;
        } else if (word == "--size") {
            // The window raises a small size itself.
            ok = value(text) && read_size(text, options.width, options.height, 0);
        } else if (word == "--catalog") {
            ok = value(text);
            run.game.catalog_addresses.push_back(text);
        } else if (word == "--key") {
            ok = value(text);
            run.game.catalog_keys.push_back(text);
        } else if (word == "--version") {
            ok = value(run.game.version);
        } else if (word == "--needs") {
            run.game.needs = kv3test::sample_needs();
            options.check_needs = true;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "kit_game: %s: a wrong or missing value\n", word.c_str());
            return false;
        }
    }
    run.game.catalog_key = kv3test::kSampleKey;
    options.log_prefix = "setup: ";
    return true;
}

orvex::JsonValue json_string(const std::string& text)
{
    orvex::JsonValue value;
    value.kind = 3;
    value.text = text;
    return value;
}

orvex::JsonValue json_token(int kind, const std::string& token)
{
    orvex::JsonValue value;
    value.kind = kind;
    value.text = token;
    return value;
}

std::string result_line(const orvex::sdl::SetupResult& result)
{
    orvex::JsonValue line;
    line.kind = 5;
    orvex::JsonValue folders;
    folders.kind = 4;
    for (const std::string& folder : result.need_folders) {
        folders.items.push_back(json_string(folder));
    }
    line.members = {{"outcome", json_token(2, std::to_string(result.outcome))},
                    {"folder", json_string(result.folder)},
                    {"error", json_string(result.error)},
                    {"need_folders", folders},
                    {"launcher_started", json_token(1, result.launcher_started ? "true" : "false")}};
    std::string text;
    line.write(&text);
    return text;
}

int run_setup_window(const std::vector<std::string>& words)
{
    SetupRun run;
    if (!read_setup_options(words, run)) {
        return 2;
    }
    const orvex::sdl::SetupResult result = orvex::sdl::run_setup(run.game, orvex::sdl::Theme{}, run.options);
    SDL_Quit();
    std::printf("%s\n", result_line(result).c_str());
    std::fflush(stdout);
    return 0;
}

// What a program started for the game's setup was given, one line each:
// "arg " and each word of its command line, its path first; "folder " and
// its working folder; "ORVEX_SETUP_AFTER " and that variable. Written whole
// into FILE.part, then moved to FILE.
int record(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "kit_game: --record needs a file\n");
        return 2;
    }
    std::string text;
    for (int i = 0; i < argc; ++i) {
        text += std::string("arg ") + argv[i] + "\n";
    }
    std::vector<char> folder(4096);
    text += std::string("folder ") + (getcwd(folder.data(), folder.size()) != nullptr ? folder.data() : "") + "\n";
    const char* after = std::getenv("ORVEX_SETUP_AFTER");
    text += std::string("ORVEX_SETUP_AFTER ") + (after != nullptr ? after : "") + "\n";
    const std::string file = argv[2];
    const std::string part = file + ".part";
    std::FILE* out = std::fopen(part.c_str(), "wbe");
    if (out == nullptr) {
        return 4;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !written || std::rename(part.c_str(), file.c_str()) != 0) {
        return 4;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--menu") {
        return run_menu(std::vector<std::string>(argv + 2, argv + argc));
    }
    if (mode == "--setup") {
        return run_setup_window(std::vector<std::string>(argv + 2, argv + argc));
    }
    if (mode == "--record") {
        return record(argc, argv);
    }
    std::fprintf(stderr, "usage: kit_game --menu [options] | --setup [options] | --record FILE [words]\n");
    return 2;
}
