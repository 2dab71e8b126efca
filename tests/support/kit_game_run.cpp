/*
 * Starts the kit game test program in a private folder with its own home and temporary folders,
 * headless SDL drivers and a fixed PATH, capturing its output to files. run_watched waits up to a
 * time limit, polling every 10 ms and optionally handing the output so far to a watcher, then
 * kills the child if it is still running. Both public entry points go through run_watched. Only
 * the watched one passes a watcher, and only run_kit_game takes a prefix or another program.
 */
#include "tests/support/kit_game_run.h"

#include "tests/support/build_paths.h"
#include "tests/support/file_text.h"
#include "tests/support/launcher_run.h"
#include "tests/support/run_program.h"

#include <chrono>
#include <thread>

#include <signal.h>
#include <sys/wait.h>

namespace kv3test {

std::string kit_game_program()
{
    return kv3test::binary_dir() + "/tests/kit_game";
}

namespace {

KitGameOutcome run_watched(const std::filesystem::path& folder, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env, int limit_seconds,
                           const std::vector<std::string>& prefix, const std::string& program,
                           const std::function<void(int pid, const std::string& out)>& watch)
{
    std::filesystem::create_directories(folder / "home");
    std::filesystem::create_directories(folder / "tmp");
    std::map<std::string, std::string> vars = {
        {"SDL_VIDEO_DRIVER", "offscreen"},
        {"SDL_AUDIO_DRIVER", "dummy"},
        {"HEXFALL_KIT_TEST", "1"},
        {"HOME", (folder / "home").string()},
        {"TMPDIR", (folder / "tmp").string()},
        {"PATH", "/usr/bin:/bin"},
    };
    // A window under the offscreen driver loads Mesa, whose leaks no
    // suppression can name.
    add_launcher_run_env(vars);
    // The caller's env is applied last, so it wins over any default with the same key.
    for (const auto& [key, value] : env) {
        vars[key] = value;
    }
    // Prefix words come before the program, so a wrapper runs it. An empty program means the
    // default kit game.
    std::vector<std::string> words = prefix;
    words.push_back(program.empty() ? kit_game_program() : program);
    words.insert(words.end(), args.begin(), args.end());
    const std::filesystem::path out = folder / "kit-game-out.txt";
    const std::filesystem::path err = folder / "kit-game-err.txt";
    KitGameOutcome result;
    const pid_t child = start_with_output(words, vars, out, err);
    // If the child could not start, the default-constructed outcome is returned.
    if (child < 0) {
        return result;
    }
    result.pid = child;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
    pid_t done = 0;
    // WNOHANG lets the loop check the deadline. Each time, watch sees the whole output file so
    // far, not just new text.
    while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        if (watch) {
            watch(child, read_file(out));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (done == 0) {
        // A group the child leads (a prefix of setsid) goes whole.
        ::kill(-child, SIGKILL);
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        // Setting status to -1 makes a timed-out run report exit code -1, whatever the kill left
        // in status.
        status = -1;
    }
    // A child ended by a signal also gives -1.
    result.exit_code = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The files are read after the child has ended, so they hold everything it wrote.
    result.out = read_file(out);
    result.err = read_file(err);
    return result;
}

} // namespace

KitGameOutcome run_kit_game(const std::filesystem::path& folder, const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& env, int limit_seconds,
                            const std::vector<std::string>& prefix, const std::string& program)
{
    return run_watched(folder, args, env, limit_seconds, prefix, program, {});
}

KitGameOutcome run_kit_game_watched(const std::filesystem::path& folder, const std::vector<std::string>& args,
                                    const std::map<std::string, std::string>& env, int limit_seconds,
                                    const std::function<void(int pid, const std::string& out)>& watch)
{
    return run_watched(folder, args, env, limit_seconds, {}, {}, watch);
}

} // namespace kv3test
