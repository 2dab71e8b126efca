/*
 * Runs the Python test server as a child process, giving it the served folder and two files kept
 * in a sibling folder: a control file the test rewrites to steer responses, and a request log the
 * server appends to. The constructor spawns the server with a pipe on its standard input and reads
 * its port from the first line of its output. The destructor closes that pipe and waits for the
 * child. Helpers read the log back line by line and pick fields out of each line, and closed_port
 * finds a loopback port that refuses connections.
 */
#include "tests/support/http_server.h"

#include "tests/support/build_paths.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

// Passed to posix_spawnp so the server inherits the test program's environment.
extern char** environ;

namespace kv3test {

namespace {

std::filesystem::path default_script()
{
    return std::filesystem::path(test_tools()) / "http_server.py";
}

}  // namespace

HttpServer::HttpServer(std::filesystem::path root, std::filesystem::path script)
    : root_(std::move(root))
{
    if (script.empty()) script = default_script();
    // The control and log files sit beside the served folder, not in it.
    std::filesystem::path base = root_;
    base += ".server";
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    control_ = base / "control.json";
    log_ = base / "requests.jsonl";
    // A log left by an earlier server on the same root is removed, so requests() sees only this
    // run. The control file starts as an empty object.
    std::filesystem::remove(log_, ec);
    set_control("{}");

    int in_pipe[2] = {-1, -1};
    int out_pipe[2] = {-1, -1};
    // O_CLOEXEC keeps the pipe ends from leaking into the child; the dup2 copies onto fds 0 and 1
    // do not carry the flag.
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);

    std::string const s_script = script.string();
    std::string const s_root = root_.string();
    std::string const s_control = control_.string();
    std::string const s_log = log_.string();
    // Debian's own interpreter starts quicker than a shim found on PATH.
    char const* const python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    char const* argv[] = {python, s_script.c_str(), "--root", s_root.c_str(), "--control",
                          s_control.c_str(), "--log", s_log.c_str(), nullptr};
    pid_t pid = -1;
    int const rc = posix_spawnp(&pid, python, &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent keeps only the write end of the server's stdin, as stdin_fd_. Closing it in the
    // destructor is what ends the server's input.
    close(in_pipe[0]);
    close(out_pipe[1]);
    stdin_fd_ = in_pipe[1];
    // On a spawn failure stdin_fd_ is still set, so the destructor closes it, while pid_ stays -1
    // and no wait happens.
    if (rc != 0) {
        error_ = std::string("python3 did not start: ") + std::strerror(rc);
        close(out_pipe[0]);
        return;
    }
    pid_ = pid;

    // The first line of its output is the port. The limit only guards
    // against a server that never comes up.
    std::string line;
    // Only idle 100 ms polls count toward the 20-second limit. A read of 0 or an error ends the
    // wait early, because the server has closed its output.
    for (int waited_ms = 0; waited_ms < 20000 && line.find('\n') == std::string::npos;) {
        pollfd p{out_pipe[0], POLLIN, 0};
        int const n = poll(&p, 1, 100);
        if (n == 0) {
            waited_ms += 100;
            continue;
        }
        char buffer[64];
        ssize_t const got = read(out_pipe[0], buffer, sizeof buffer);
        if (got <= 0) break;
        line.append(buffer, static_cast<size_t>(got));
    }
    close(out_pipe[0]);
    // atoi reads the leading digits, so "8123\n" gives 8123. No output or non-numeric text gives
    // 0, which running() treats as not started.
    port_ = std::atoi(line.c_str());
    if (port_ <= 0) error_ = "the test server gave no port";
}

HttpServer::~HttpServer()
{
    // Stdin is closed before waiting, since the server ends when its input ends.
    if (stdin_fd_ >= 0) close(stdin_fd_);
    if (pid_ > 0) {
        int status = 0;
        // Retries only when the wait was interrupted by a signal.
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // The control and log folder lies beside the served one, where the test's
    // own temporary folder may not reach it.
    std::error_code ec;
    std::filesystem::remove_all(control_.parent_path(), ec);
}

std::string HttpServer::url(std::string const& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpServer::set_control(std::string const& json) const
{
    // Written aside and renamed, so the server never reads half a file.
    std::filesystem::path part = control_;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << json;
    }
    std::error_code ec;
    // rename replaces control_ in one step within one folder. Failures are ignored, as is any
    // write error above.
    std::filesystem::rename(part, control_, ec);
}

std::vector<std::string> HttpServer::requests() const
{
    std::vector<std::string> lines;
    // A missing log gives an empty list, and blank lines are skipped.
    std::ifstream in(log_, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

int closed_port()
{
    // Binding to port 0 lets the kernel choose a free port, which getsockname reads back. If any
    // step fails, the port returned is 1.
    int const fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);  // never listened on: a connect is refused
    return port;
}

bool HttpServer::requested(std::string const& path, std::string const& query_start) const
{
    for (std::string const& request : requests()) {
        // rfind(query_start, 0) == 0 is a prefix test, so an empty query_start matches any query,
        // including an absent or null one.
        if (request_field(request, "path") == path && request_field(request, "query").rfind(query_start, 0) == 0) {
            return true;
        }
    }
    return false;
}

std::string request_field(std::string const& line, std::string const& key)
{
    // Matches the key as the server writes it, with one space after the colon, as in "path": "/a".
    // A key written without that space is not found.
    std::string const needle = "\"" + key + "\": ";
    size_t at = line.find(needle);
    if (at == std::string::npos) return "";
    at += needle.size();
    if (line.compare(at, 4, "null") == 0) return "";
    // An unquoted value runs up to the next comma or closing brace, so "status": 206, gives "206".
    if (line[at] != '"') {
        size_t end = line.find_first_of(",}", at);
        return line.substr(at, end - at);
    }
    std::string value;
    // A backslash keeps the following character as it stands: \" gives a quote, while \n gives
    // just n.
    for (size_t i = at + 1; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        value += line[i];
    }
    return value;
}

}  // namespace kv3test
