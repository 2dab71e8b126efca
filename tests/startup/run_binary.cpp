/*
 * Runs a built program as a child process for the startup tests and collects how it ended.
 * run_program first builds the argument vector and the environment, then opens the child's output
 * files in the scratch folder. It then forks and execs, waits with an optional time limit, and
 * reads the captured output back. The environment starts as this process's own, is changed by
 * add_launcher_run_env and is then changed by the request, so the request's entries win.
 */
#include "run_binary.h"

#include "tests/support/build_paths.h"
#include "tests/support/launcher_run.h"
#include "tests/support/run_program.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kv3test {

namespace fs = std::filesystem;

std::string launcher_binary()
{
    return kv3test::binary_dir() + "/kv3launcher";
}

std::string test_program(const std::string& name)
{
    return kv3test::binary_dir() + "/tests/" + name;
}

RunResult run_program(const RunRequest& request)
{
    RunResult result;
    const fs::path out_path = request.scratch / "child.out";
    const fs::path err_path = request.scratch / "child.err";

    std::vector<std::string> words;
    // The prefix makes setpriv argv[0], so execve runs setpriv and setpriv runs the program;
    // without root the program runs directly as this user.
    if (request.unprivileged && geteuid() == 0) {
        words = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    }
    words.push_back(request.program);
    words.insert(words.end(), request.args.begin(), request.args.end());

    std::map<std::string, std::string> env;
    // Entries without '=' are dropped, and because env is a std::map the child's environment is
    // sorted by name and holds each name once.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos) {
            env[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    add_launcher_run_env(env);
    for (const auto& [name, value] : request.env) {
        if (value) {
            env[name] = *value;
        } else {
            // No value removes the variable, even when it came from this process or from
            // add_launcher_run_env.
            env.erase(name);
        }
    }
    std::vector<std::string> env_texts;
    for (const auto& [name, value] : env) {
        env_texts.push_back(name + "=" + value);
    }
    std::vector<char*> argv = kv3test::c_strings(words);
    std::vector<char*> envp = kv3test::c_strings(env_texts);

    int gone[2] = {-1, -1};
    // Only the write end is handed on; the read end is closed before the fork, so the child writes
    // into a pipe with no reader.
    if (request.closed_stdout && pipe(gone) != 0) {
        // When the pipe cannot be made, the result keeps exit_code -1 and empty output.
        return result;
    }
    const int out_fd = request.closed_stdout ? gone[1] : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (request.closed_stdout) {
        close(gone[0]);
    }
    const pid_t child = fork();
    if (child == 0) {
        // Standard input is /dev/null, so the child never waits on the test's terminal.
        const int null_fd = open("/dev/null", O_RDONLY);
        dup2(null_fd, STDIN_FILENO);
        dup2(out_fd, STDOUT_FILENO);
        dup2(err_fd, STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        // The exit code 127 tells a failed exec apart from the program's own results.
        _exit(127);
    }
    // The parent closes its copies so that only the child holds the output descriptors.
    close(out_fd);
    close(err_fd);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(request.limit_seconds);
    for (;;) {
        if (child <= 0) {
            break;
        }
        // With a limit the loop polls every 10 ms; with limit 0 the wait blocks until the child
        // ends. For example, with limit_seconds 5, a child still running after 5 s is killed and
        // reaped, then reported as timed_out with signal 9.
        const pid_t got = waitpid(child, &status, request.limit_seconds > 0 ? WNOHANG : 0);
        // EINTR repeats the wait; any other error ends the loop.
        if (got == child || (got < 0 && errno != EINTR)) {
            break;
        }
        if (got == 0 && std::chrono::steady_clock::now() >= deadline) {
            result.timed_out = true;
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        if (got == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (WIFEXITED(status)) {
        result.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    if (!request.closed_stdout) {
        // With closed_stdout there is no output file to read, so out stays empty.
        result.out = read_file(out_path);
    }
    result.err = read_file(err_path);
    return result;
}

} // namespace kv3test
