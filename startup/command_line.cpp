/*
 * Reads the launcher's command line into LauncherOptions and CommandLineFlags and tells the caller
 * whether to go on, print the version, or stop on a word it does not know. The same options later
 * become argument lists: make_game_args rebuilds the options the game shares with the launcher,
 * and make_launch_args puts the write folder in front of options.game_args. The version and usage
 * texts are made here too.
 */
#include "startup/command_line.h"

#include "startup/program_paths.h"
#include "startup/version.h"

#include <cctype>
#include <charconv>
#include <string_view>

namespace sdlfe {

namespace {

// Reads one number the way "%d" does (leading white space, a sign, digits).
// A number that does not fit counts as not read, and so does one of 0 or
// below: a window cannot be that size.
bool read_window_number(std::string_view& text, std::int32_t& out)
{
    // White space is skipped by hand because std::from_chars does not skip it.
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    // std::from_chars takes a '-' but no '+', so a '+' is stepped over here; "+-5" is refused
    // rather than letting from_chars read the minus.
    if (at < text.size() && text[at] == '+') {
        ++at;
        if (at < text.size() && text[at] == '-') {
            return false;
        }
    }
    std::int32_t value = 0;
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    // A value past the int32 range sets result_out_of_range, which counts as not read.
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end == first) {
        return false;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (value <= 0) {
        return false;
    }
    out = value;
    return true;
}

// For "800x600" width becomes 800, the rest is "x600", height 600 and window_given is set; "800"
// alone sets only the width and leaves window_given false; "0x600" sets nothing.
void read_window_size(std::string_view text, LauncherOptions& options)
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    if (!read_window_number(text, width)) {
        return;
    }
    options.window_width = width;
    if (text.empty() || text.front() != 'x') {
        return;
    }
    text.remove_prefix(1);
    if (!read_window_number(text, height)) {
        return;
    }
    options.window_height = height;
    options.window_given = true;
}

} // namespace

std::string version_line()
{
    return std::string("kv3launcher (Korvath 3 rewrought) ") + launcher_version_text + "\n";
}

std::string usage_text()
{
    return "usage: kv3launcher [--version] [--write-dir DIR] [--windowed | --window WxH] [--nosound] "
           "[--hidden] [--no-import]\n"
           "    [--launcher-shot FILE [--launcher-screen main|setup|work|notes|found]] "
           "[--launcher-play] [--launcher-kv1]\n"
           "    [--after-update]\n";
}

CommandLineEnd read_command_line(int argc, const char* const* argv, LauncherOptions& options,
                                 CommandLineFlags& flags)
{
    for (int i = 1; i < argc; ++i) {
        // Words are taken in order; an unknown word stops the reading at once, with the options
        // read before it kept.
        const std::string_view word = argv[i];
        // The value of an option is the next word when there is one; as the
        // last word, the option gets an empty value.
        const auto value = [&]() -> std::string {
            if (i + 1 < argc) {
                return argv[++i];
            }
            return {};
        };
        // Returns at once, so words after --version are never looked at.
        if (word == "--version") {
            return CommandLineEnd::version;
        } else if (word == "--write-dir") {
            options.write_dir = value();
        } else if (word == "--windowed") {
            flags.windowed = true;
        } else if (word == "--window") {
            // The next word is consumed even if it is not a size; a bad or missing size leaves the
            // window options as they were, or only the width set.
            read_window_size(value(), options);
        } else if (word == "--nosound") {
            options.sound = false;
        } else if (word == "--hidden") {
            options.hidden = true;
            hands_off() = true;
        } else if (word == "--no-import") {
            options.no_import = true;
        } else if (word == "--launcher-shot") {
            options.shot_file = value();
            flags.screenshot_run = true;
            hands_off() = true;
        } else if (word == "--launcher-screen") {
            options.screen = value();
        } else if (word == "--launcher-play") {
            options.launcher_play = true;
        } else if (word == "--launcher-kv1") {
            options.launcher_kv1 = true;
        } else if (word == "--launcher-qm") {
            options.launcher_qm = true;
        } else if (word == "--after-update") {
            flags.after_update = true;
        } else {
            return CommandLineEnd::unknown;
        }
    }
    return CommandLineEnd::go_on;
}

// Only windowed, the window size, no sound, hidden and no import are passed on; the size is passed
// only when both numbers were read.
std::vector<std::string> make_game_args(const LauncherOptions& options, const CommandLineFlags& flags)
{
    std::vector<std::string> args;
    if (flags.windowed) {
        args.push_back("--windowed");
    }
    if (options.window_given) {
        args.push_back("--window");
        args.push_back(std::to_string(options.window_width) + "x" + std::to_string(options.window_height));
    }
    if (!options.sound) {
        args.push_back("--nosound");
    }
    if (options.hidden) {
        args.push_back("--hidden");
    }
    if (options.no_import) {
        args.push_back("--no-import");
    }
    return args;
}

std::vector<std::string> make_launch_args(const LauncherOptions& options, bool pointed)
{
    std::vector<std::string> args;
    // The write folder goes first whenever it was given or pointed is true, followed by the game's
    // own arguments in their stored order.
    if (options.write_dir_given || pointed) {
        args.push_back("--write-dir");
        args.push_back(options.write_dir);
    }
    args.insert(args.end(), options.game_args.begin(), options.game_args.end());
    return args;
}

} // namespace sdlfe
