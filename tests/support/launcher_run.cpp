#include "tests/support/launcher_run.h"

#include "tests/support/build_paths.h"
#include "tests/support/file_text.h"
#include "tests/support/run_program.h"

#include <algorithm>

#include <sys/wait.h>

namespace kv3test {

void add_launcher_run_env([[maybe_unused]] std::map<std::string, std::string>& env)
{
#if defined(__SANITIZE_ADDRESS__)
    env["ASAN_OPTIONS"] = "detect_leaks=0";
#endif
}

LauncherOutcome run_launcher_in(const std::filesystem::path& folder, const std::vector<std::string>& args,
                                const std::map<std::string, std::string>& env,
                                const std::vector<std::string>& prefix, const std::string& program)
{
    std::map<std::string, std::string> vars = {
        {"SDL_VIDEO_DRIVER", "offscreen"},
        {"SDL_AUDIO_DRIVER", "dummy"},
        {"KV3_USUAL_FOLDER", (folder / "usual").string()},
        {"HOME", (folder / "home").string()},
        {"XDG_DATA_HOME", (folder / "data").string()},
        {"PATH", "/usr/bin:/bin"},
        // The launcher's first start here is counted. Plain http outside a
        // local test is refused before anything is asked, so no count leaves
        // the machine; a test that wants them sets its own address.
        {"KV3_COUNTS_TO", "http://127.0.0.1:9/count"},
    };
    add_launcher_run_env(vars);
    // A run with a player asks the release lists and fetches the catalog:
    // here the lists are an empty local list and the catalog a local file
    // that is not there, so that no run reaches past this machine and every
    // game is judged the same, at once. A check run asks neither.
    const bool check_run = std::find(args.begin(), args.end(), "--hidden") != args.end() ||
                           std::find(args.begin(), args.end(), "--launcher-shot") != args.end();
    if (!check_run) {
        const std::filesystem::path releases = folder / "releases.json";
        write_file(releases, "[]");
        vars["KV3_GAMES_API"] = "file://" + releases.string();
        vars["KV3_UPDATE_API"] = "file://" + releases.string();
        vars["KV3_CATALOG_URL"] = "file://" + (folder / "no-catalog" / "games.json").string();
    }
    for (const auto& [key, value] : env) {
        vars[key] = value;
    }
    std::vector<std::string> words = prefix;
    words.push_back(program.empty() ? kv3test::binary_dir() + "/kv3launcher" : program);
    words.insert(words.end(), {"--write-dir", (folder / "write").string()});
    words.insert(words.end(), args.begin(), args.end());
    const std::filesystem::path out = folder / "stdout.txt";
    const std::filesystem::path err = folder / "stderr.txt";
    const pid_t child = start_with_output(words, vars, out, err);
    LauncherOutcome result;
    if (child < 0) {
        return result;
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read_file(out);
    result.err = read_file(err);
    return result;
}

} // namespace kv3test
