/*
 * Runs a game's program as a child process for the launcher's three asks and turns what it prints
 * into results. ask_status runs "--status" through run_capture, cuts the status object out of the
 * whole output with status_span and reads it with orvex::read_status. kit_setup and ask_update run
 * the program through run_helper, which hands each output line to a take_line callback and polls a
 * keep_going callback: done lines become the answer, other lines the latest progress. When an
 * update answer names something pending, HandedUpdate keeps asking the status until the new
 * version or a failure shows, or its deadline passes.
 */
#include "games/programs/program_asks.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_timer.h>

#include "games/programs/program_files.h"
#include "games/programs/run_helper.h"
#include "net/process/player_words.h"
#include "net/process/run_capture.h"
#include "upgrades/versions.h"

namespace sdlfe::games {

namespace {

// Time limit of each "--status" run made while waiting on a handed-over update.
constexpr int handed_status_seconds = 10;
// Gap between status asks; in helper mode, the gap between checks for the helper file.
constexpr std::int64_t handed_ask_every_ms = 2000;
// Sleep between passes of the wait loop, so progress is called and the deadline looked at about
// every 100 ms, except while an ask of up to 10 s is running.
constexpr Uint32 handed_look_ms = 100;

// The status object in a program's whole output: the last one that begins
// {"kit": up to its closing brace (braces inside strings do not count), else
// everything from the first "{" to the last "}".
std::optional<std::string_view> status_span(std::string_view output)
{
    // Starting from the last "{\"kit\":" skips earlier objects the program printed; braces are
    // then counted with strings skipped. Example: for `x {"kit": 1, "n": "a}b"}`, the brace inside
    // "a}b" is ignored, and depth returns to 0 only at the final brace.
    const std::size_t start = output.rfind("{\"kit\":");
    if (start != std::string_view::npos) {
        int depth = 0;
        bool in_string = false;
        for (std::size_t i = start; i < output.size(); ++i) {
            const char c = output[i];
            if (in_string) {
                // A backslash skips the next character, so an escaped quote does not end the
                // string.
                if (c == '\\') {
                    ++i;
                } else if (c == '"') {
                    in_string = false;
                }
            } else if (c == '"') {
                in_string = true;
            } else if (c == '{') {
                ++depth;
            } else if (c == '}' && --depth == 0) {
                // The span runs from the opening brace through this closing one.
                return output.substr(start, i - start + 1);
            }
        }
    }
    // Reached when no "{\"kit\":" is found or its object never closes: the widest span between any
    // braces, which may hold more than one object.
    const std::size_t first = output.find('{');
    const std::size_t last = output.rfind('}');
    // For output such as "} {" the last "}" comes before the first "{", so there is no span.
    if (first == std::string_view::npos || last == std::string_view::npos || first > last) {
        return std::nullopt;
    }
    return output.substr(first, last - first + 1);
}

// front is taken by value, so a braced list like {program, "--status"} is built in place and the
// extra arguments are appended to it.
std::vector<std::string> joined(std::vector<std::string> front, const std::vector<std::string>& back)
{
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

// The update was handed to a helper that finishes it after the game's
// program ended: waits for the helper to go (then asks the status once), or
// without a helper asks the status every 2 s until it shows `version` or a
// failure; at most wait_seconds.
class HandedUpdate {
public:
    // Holds only references to ask_update's locals, so it must not outlive that call; ask_update
    // builds it and calls wait in the same statement.
    HandedUpdate(Done& done, const std::string& name, const std::string& program, const std::vector<std::string>& extra,
                 const orvex::UpdateMessage& answer, const std::string& version)
        : done_(done), name_(name), program_(program), extra_(extra), answer_(answer), version_(version)
    {
    }

    void wait(const std::function<bool(double, const std::string&)>& progress, int wait_seconds)
    {
        const bool helper = !answer_.helper.empty();
        std::printf("kv3: launcher: games: %s handed its update to its %s; waiting%s%s\n", name_.c_str(),
                    answer_.pending.c_str(), helper ? " for " : " (asking its status)",
                    helper ? answer_.helper.c_str() : "");
        // With wait_seconds 30, the deadline is 30000 ms after the start of the wait.
        const std::int64_t deadline = now_ms() + static_cast<std::int64_t>(wait_seconds) * 1000;
        // due starts at now, so the first ask is made on the first pass.
        std::int64_t due = now_ms();
        for (;;) {
            // A cancel does not stop the update, which goes on outside the launcher: Done is
            // marked canceled, not ok, with words saying so.
            if (progress && !progress(1.0, "Finishing the update")) {
                std::printf("kv3: launcher: games: %s: stopped waiting for its update\n", name_.c_str());
                done_.canceled = true;
                done_.message = "The update goes on by itself; look again in a moment.";
                return;
            }
            if (now_ms() >= due) {
                due = now_ms() + handed_ask_every_ms;
                // Both asks return true only when the wait is over; false means look again after
                // the next gap.
                if (helper ? ask_after_helper() : ask_for_version()) {
                    return;
                }
            }
            // The deadline is looked at after the ask, so an ask that settles the wait counts even
            // at the deadline.
            if (now_ms() >= deadline) {
                const std::string detail =
                    helper ? "its helper " + answer_.helper + " still there" : "its status never showed it";
                std::printf("kv3: launcher: games: %s: its update did not finish in %d s (%s)\n", name_.c_str(),
                            wait_seconds, detail.c_str());
                done_.message = "The update did not finish.";
                return;
            }
            SDL_Delay(handed_look_ms);
        }
    }

private:
    // True when the wait is over.
    bool ask_after_helper()
    {
        std::error_code error;
        // exists with an error_code returns false when the check fails, so an unreadable helper
        // path counts as gone.
        if (std::filesystem::exists(answer_.helper, error)) {
            return false;
        }
        orvex::GameStatus status;
        // Once the helper is gone there is exactly one status ask; if it fails, the wait ends as
        // not finished.
        if (!ask_status(program_, status, extra_, handed_status_seconds)) {
            not_finished("no status after it");
            done_.message = "The update did not finish.";
            return true;
        }
        judge(status);
        return true;
    }

    bool ask_for_version()
    {
        orvex::GameStatus status;
        // A failed ask is retried after the next gap, until the deadline.
        if (!ask_status(program_, status, extra_, handed_status_seconds)) {
            return false;
        }
        // The wait goes on while the version differs and no failure is reported; a matching
        // version or any failure ends it.
        if (upgrades::update::compare_tags(status.version, version_) != 0 && status.update_failed.empty()) {
            return false;
        }
        judge(status);
        return true;
    }

    void judge(const orvex::GameStatus& status)
    {
        // compare_tags returning 0 means the status shows the awaited version.
        if (upgrades::update::compare_tags(status.version, version_) == 0) {
            std::printf("kv3: launcher: games: %s is %s now (%s)\n", name_.c_str(), status.version.c_str(),
                        answer_.pending.c_str());
            done_.ok = true;
            done_.program = program_;
            done_.message = name_ + " is updated to " + version_ + ".";
            return;
        }
        // The log gives the failure text when there is one, else the version still found.
        not_finished(status.update_failed.empty() ? "still " + status.version : status.update_failed);
        done_.message = status.update_failed.empty() ? "The update did not finish." : status.update_failed;
    }

    void not_finished(const std::string& why)
    {
        std::printf("kv3: launcher: games: %s's update did not finish: %s\n", name_.c_str(), why.c_str());
    }

    Done& done_;
    const std::string& name_;
    const std::string& program_;
    const std::vector<std::string>& extra_;
    const orvex::UpdateMessage& answer_;
    const std::string& version_;
};

} // namespace

bool ask_status(const std::string& program, orvex::GameStatus& status, const std::vector<std::string>& extra,
                int seconds, std::string* reason)
{
    // Sets reason when asked and returns false, so each failed check below is a single return.
    const auto fail = [reason](const std::string& why) {
        if (reason != nullptr) {
            *reason = why;
        }
        return false;
    };
    if (program.empty()) {
        return fail("no program");
    }
    std::string output;
    // run_capture reports how the run ended through capture; only the not-started and killed
    // outcomes are told apart here.
    int capture = capture_ended;
    const int code = run_capture(joined({program, "--status"}, extra), seconds, output, &capture, true);
    if (capture == capture_not_started) {
        return fail("it did not start (" + std::string(SDL_GetError()) + ")");
    }
    if (capture == capture_killed) {
        return fail("no answer in " + std::to_string(seconds) + " s: stopped");
    }
    // A nonzero exit fails the ask even if a status was printed.
    if (code != 0) {
        return fail("it exited " + std::to_string(code) + ": " + first_output_line(output));
    }
    const std::optional<std::string_view> span = status_span(output);
    if (!span) {
        return fail("no status in its answer: " + first_output_line(output));
    }
    std::string why;
    // On failure read_status leaves status as it was, so the caller's record stays unchanged.
    if (!orvex::read_status(*span, status, &why)) {
        return fail("its status could not be read (" + why + ")");
    }
    return true;
}

bool kit_setup(const std::string& program, const std::vector<std::string>& words, int seconds,
               const std::function<bool(const orvex::SetupMessage&)>& keep_going, orvex::SetupMessage& answer,
               const std::function<void(const orvex::SetupMessage&)>& on_line)
{
    // Reset first, so an answer from an earlier run can't count as this run's done line.
    answer = orvex::SetupMessage();
    // The latest progress line, which keep_going sees; it is empty until the first one arrives.
    orvex::SetupMessage latest;
    bool answered = false;
    // Lines that are not messages are dropped; if several done lines come, the last one is kept.
    const auto take_line = [&](const std::string& text) {
        orvex::SetupMessage message;
        if (!orvex::read_setup_message(text, message)) {
            return;
        }
        if (message.done) {
            answer = std::move(message);
            answered = true;
            return;
        }
        latest = std::move(message);
        if (on_line) {
            on_line(latest);
        }
    };
    RunFlags flags;
    // run_helper returns false only when the program could not be run, so SDL's last error is the
    // reason given.
    if (!run_helper(program, joined({"--setup"}, words), seconds, take_line, [&] { return keep_going(latest); },
                    flags)) {
        answer.summary = "It did not start: " + std::string(SDL_GetError()) + ".";
        return false;
    }
    // A done line counts whatever the exit code was.
    if (answered) {
        return true;
    }
    // Without a done line, answer still holds its defaults apart from cancelled and the summary.
    answer.cancelled = flags.cancelled;
    if (flags.cancelled) {
        answer.summary = "Stopped.";
    } else if (flags.killed) {
        answer.summary = "Its setup did not answer.";
    } else {
        // The exit code is logged both signed and as hex.
        std::printf("kv3: launcher: games: %s ended without an answer, exit %d (0x%08x)\n", program.c_str(),
                    flags.exit_code, static_cast<unsigned>(flags.exit_code));
        answer.summary = "Its setup " + exit_words(flags.exit_code) + "; see kv3launcher.log.";
    }
    return false;
}

Done ask_update(const std::string& program, upgrades::update::Game game, const std::string& tag,
                const std::vector<std::string>& extra, const std::function<bool(double, const std::string&)>& progress,
                int wait_seconds)
{
    Done done;
    done.game = game;
    const std::string name = upgrades::update::game_row(game).name;
    std::printf("kv3: launcher: games: %s --update --to %s\n", program.c_str(), tag.c_str());

    orvex::UpdateMessage answer;
    orvex::UpdateMessage latest;
    bool answered = false;
    // Done lines go to answer and the rest to latest; answered turns true at the first done line
    // and stays true.
    const auto take_line = [&](const std::string& text) {
        orvex::UpdateMessage message;
        if (!orvex::read_update_message(text, message)) {
            return;
        }
        (message.done ? answer : latest) = std::move(message);
        answered = answered || answer.done;
    };
    // With no progress callback the run never cancels; before any words arrive the player sees
    // "Starting the update".
    const auto keep_going = [&] {
        return !progress || progress(latest.fraction, latest.words.empty() ? "Starting the update" : latest.words);
    };
    RunFlags flags;
    // A time limit of 0 lets the update run as long as it takes.
    if (!run_helper(program, joined({"--update", "--to", tag}, extra), 0, take_line, keep_going, flags)) {
        std::printf("kv3: launcher: games: %s did not start: %s\n", program.c_str(), SDL_GetError());
        done.message = name + " did not start, so it was not updated.";
        return done;
    }
    // With no done line, only the run's own cancel flag sets Done.canceled.
    if (!answered) {
        done.canceled = flags.cancelled;
        std::printf("kv3: launcher: games: %s --update ended without an answer, exit %d (0x%08x)\n", program.c_str(),
                    flags.exit_code, static_cast<unsigned>(flags.exit_code));
        done.message = flags.cancelled ? "Canceled." : "The update did not finish; see kv3launcher.log.";
        return done;
    }
    if (answer.cancelled) {
        done.canceled = true;
        done.message = "Canceled.";
        return done;
    }
    if (!answer.ok) {
        done.message = answer.why.empty() ? "The update did not finish." : answer.why;
        return done;
    }
    // The version from the tag is used both in the player's words and as what HandedUpdate waits
    // to see.
    const std::string version = upgrades::update::version_of_tag(tag);
    // Nothing pending means the program finished the update itself before ending.
    if (answer.pending.empty()) {
        std::printf("kv3: launcher: games: %s updated itself to %s\n", name.c_str(), answer.version.c_str());
        done.ok = true;
        done.program = program;
        done.message = name + " is updated to " + version + ".";
        return done;
    }
    HandedUpdate(done, name, program, extra, answer, version).wait(progress, wait_seconds);
    return done;
}

} // namespace sdlfe::games
