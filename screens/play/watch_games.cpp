// Started games, looked at once every pass of the main loop: the main game's
// and the expansion's way to their first frame through the ready file, and
// how any game ended.
#include "screens/launcher.h"

#include "net/process/child_process.h"
#include "net/process/player_words.h"
#include "startup/program_paths.h"
#include "startup/settings.h"
#include "upgrades/run_games.h"

#include <SDL3/SDL_process.h>
#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace sdlfe {

namespace {

namespace fs = std::filesystem;

// The main game and the expansion end with this code when they started
// themselves again as a new process.
constexpr int restart_code = 93;
// The ".status" companion is read at most this often for each game.
constexpr double status_poll_ms = 250;
// A failed start within this many seconds offers a catalog game's files.
constexpr double early_failure_s = 10;
// The lines of a catalog game's output that go into the run log.
constexpr int output_lines = 40;
// The words of a log line on the status line: longer ones are cut.
constexpr std::size_t longest_words = 200;
constexpr std::size_t kept_words = 197;
// The companion's first line is looked for in at most this many bytes.
constexpr std::size_t status_bytes = 4096;

std::string companion(const std::string& ready_file) { return ready_file + ".status"; }

// Any kind of entry counts, a dangling link too; an entry whose status
// cannot be read is not there yet.
bool entry_exists(const std::string& path)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    return !ec && status.type() != fs::file_type::not_found;
}

void remove_ready_files(const std::string& ready_file)
{
    std::error_code ignored;
    fs::remove(ready_file, ignored);
    fs::remove(companion(ready_file), ignored);
}

// The file's first line, up to its first "\n"; empty when it cannot be
// read. Non-blocking, so a pipe under that name cannot hold the loop up.
std::string first_line(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return {};
    }
    std::string line;
    char buffer[512];
    while (line.size() < status_bytes) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        line.append(buffer, static_cast<std::size_t>(got));
        if (line.find('\n') != std::string::npos) {
            break;
        }
    }
    ::close(fd);
    return line.substr(0, line.find('\n'));
}

// A log line for the status line: longer than 200 characters, it keeps its
// first 197 and "...". A character is a UTF-8 sequence, so none is cut in
// two; a stray byte counts as one.
std::string cut_words(std::string words)
{
    const auto starts_character = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
    std::size_t characters = 0;
    std::size_t cut = words.size();
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!starts_character(words[i])) {
            continue;
        }
        if (characters == kept_words) {
            cut = i;
        }
        ++characters;
    }
    if (characters <= longest_words) {
        return words;
    }
    words.resize(cut);
    return words + "...";
}

// How long a game may go without a first frame, in milliseconds: a scripted
// run's KV3_LAUNCHER_READY_MS, else the setting. Read on every pass.
double first_frame_limit_ms(const std::optional<std::string>& given)
{
    if (given) {
        return std::strtod(given->c_str(), nullptr);
    }
    return 1000.0 * static_cast<double>(own::setting(own::SettingId::game_first_frame_seconds));
}

double since_start(std::uint64_t now_ns, std::uint64_t started_ns)
{
    return static_cast<double>(now_ns) - static_cast<double>(started_ns);
}

// The game's own log was written since its start (its write time read
// without an error).
bool written_since(const std::string& path, fs::file_time_type since)
{
    std::error_code ec;
    const fs::file_time_type written = fs::last_write_time(path, ec);
    return !path.empty() && !ec && written >= since;
}

} // namespace

void Launcher::watch_games() { watch_games_at(SDL_GetTicksNS()); }

void Launcher::watch_games_at(std::uint64_t now_ns)
{
    for (std::size_t i = 0; i < max_games && i < upgrades::update::game_count() && !quit; ++i) {
        RunningGame& game = running[i];
        if (game.process == nullptr) {
            continue;
        }
        int code = 0;
        if (!wait_process(game.process, false, &code)) {
            watch_start(game, now_ns);
        } else {
            game_ended(static_cast<int>(i), code, now_ns);
        }
    }
}

void Launcher::watch_start(RunningGame& game, std::uint64_t now_ns)
{
    if (game.first_frame) {
        return;
    }
    const double ms = since_start(now_ns, game.started) / 1e6;
    if (entry_exists(game.ready_file)) {
        std::printf("kv3launcher: the game's first frame %.0f ms after %s was started: %s\n", ms, game.name.c_str(),
                    "the launcher stays open");
        std::fflush(stdout);
        remove_ready_files(game.ready_file);
        game.first_frame = true;
        status = game.name + " is running.";
        status_good = true;
        build_screen();
        return;
    }
    if (ms - game.status_polled >= status_poll_ms) {
        game.status_polled = ms;
        const std::string line = first_line(companion(game.ready_file));
        if (!line.empty() && line != game.said) {
            game.said = line;
            std::printf("kv3launcher: the game says: %s\n", line.c_str());
            std::fflush(stdout);
            status = line;
            status_good = true;
            build_screen();
        }
    }
    // A game that has said anything is on its way: it is never timed out.
    if (game.gave_up || !game.said.empty()) {
        return;
    }
    const double limit = first_frame_limit_ms(options.script.ready_ms);
    if (limit < ms) {
        game.gave_up = true;
        std::printf("kv3launcher: no first frame from the game after %.0f s: the launcher stays\n", limit / 1000);
        std::fflush(stdout);
        status = game.name + " has not shown a picture yet: still waiting (see kv3.log).";
        status_good = false;
        build_screen();
    }
}

void Launcher::game_ended(int slot, int code, std::uint64_t now_ns)
{
    RunningGame& game = running[static_cast<std::size_t>(slot)];
    const double seconds = since_start(now_ns, game.started) / 1e9;
    const std::string name = game.name;
    const std::string output_log = game.output_log;
    const std::string own_log = crash_log(game);
    const bool first_frame = game.first_frame;
    const bool catalog = game.catalog;
    const bool watched = game.watched;
    const fs::file_time_type log_since = game.log_since;
    if (!game.ready_file.empty()) {
        remove_ready_files(game.ready_file);
    }
    SDL_DestroyProcess(game.process);
    game = RunningGame{};

    const auto nothing_runs = [this] {
        for (const RunningGame& other : running) {
            if (other.process != nullptr) {
                return false;
            }
        }
        return true;
    };
    const auto end_when_alone = [&] {
        if (options.play_then_quit && nothing_runs()) {
            quit = true;
        }
        build_screen();
    };

    if (code == restart_code && !catalog) {
        std::printf("kv3launcher: %s started itself again after %.1f s (the game goes on, no longer watched)\n",
                    name.c_str(), seconds);
        std::fflush(stdout);
        status = name + " started itself again: it runs on, but its panel can't follow it.";
        status_good = true;
        end_when_alone();
        return;
    }

    if (catalog) {
        std::printf("kv3: launcher: %s exited (%d)\n", name.c_str(), code);
    } else {
        std::printf("kv3launcher: %s exited (%d) after %.1f s\n", name.c_str(), code, seconds);
    }
    std::fflush(stdout);
    if (code < 0 && watched && !options.hidden && !hands_off()) {
        std::printf("kv3: launcher: %s crashed (signal %d)\n", name.c_str(), -code);
        std::fflush(stdout);
        if (error_box) {
            error_box(name, name + " crashed.\n\nThe log is " + own_log + "\nPlease include it if you report this.");
        }
    }

    std::string words;
    bool offer = false;
    std::string text;
    if (catalog) {
        if (!output_log.empty()) {
            const std::vector<std::string> lines = log_tail(output_log, output_lines);
            if (!lines.empty()) {
                std::printf("kv3: launcher: %s's last lines (%s):\n", name.c_str(), output_log.c_str());
                for (const std::string& line : lines) {
                    std::printf("  | %s\n", line.c_str());
                }
                std::fflush(stdout);
                words = cut_words(lines.back());
            }
        }
        offer = code != 0 && seconds < early_failure_s;
        if (code == 0) {
            text = name + " closed.";
        } else if (offer && !words.empty()) {
            text = name + " stopped at its start: " + words;
        } else {
            text = name + " " + exit_words(code) + ": see its log.";
        }
    } else if (code == 0) {
        text = first_frame ? name + " closed." : std::string();
    } else if (first_frame) {
        text = name + " " + exit_words(code) + ": see kv3.log.";
    } else {
        offer = true;
        if (written_since(own_log, log_since)) {
            const std::vector<std::string> last = log_tail(own_log, 1);
            words = last.empty() ? std::string() : cut_words(last.back());
        }
        text = words.empty() ? name + " " + exit_words(code) + ": see kv3.log." : name + " stopped at its start: " + words;
    }

    status = text;
    status_good = code == 0;
    if (window != nullptr && !options.hidden && nothing_runs()) {
        if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0) {
            SDL_RestoreWindow(window);
        }
        SDL_RaiseWindow(window);
    }
    if (catalog) {
        kit_refresh(slot);
    }
    if (offer) {
        offer_game_files(slot, name, catalog, seconds, text);
    }
    end_when_alone();
}

void Launcher::offer_game_files(int slot, const std::string& name, bool catalog, double seconds,
                                const std::string& text)
{
    const auto g = static_cast<std::size_t>(slot);
    const bool sets_up = catalog ? slot > 1 && status_answered[g] && statuses[g].setup > 0
                                 : !programs[g].empty() && status_covers(slot, "");
    if (sets_up && (screen == ScreenKind::main || screen == ScreenKind::game_page) && work == nullptr) {
        std::printf("kv3: launcher: %s failed %.1f s after its start: its game files offered\n", name.c_str(),
                    seconds);
        std::fflush(stdout);
        if (catalog) {
            open_kit_files(slot, true);
        } else {
            actions.open_game_files(slot);
        }
        status = text;
        status_good = false;
    }
    std::printf("kv3: launcher: status line: %s\n", text.c_str());
    std::fflush(stdout);
}

} // namespace sdlfe
