#ifndef TESTS_SUPPORT_HTTP_SERVER_H
#define TESTS_SUPPORT_HTTP_SERVER_H

#include <filesystem>
#include <string>
#include <vector>

namespace kv3test {

// The test HTTP server (tests/tools/http_server.py) as a child process on a
// free port of 127.0.0.1. It serves the files of `root`; how a path answers
// (404, dropped, stalled, trickled, range ignored or refused) is set with
// set_control. The server ends when this object is destroyed, and by itself
// when the test program dies, because it watches its standard input.
class HttpServer {
public:
    // `script` is the server's path; tests leave it to the default.
    explicit HttpServer(std::filesystem::path root, std::filesystem::path script = {});
    ~HttpServer();
    HttpServer(HttpServer const&) = delete;
    HttpServer& operator=(HttpServer const&) = delete;

    // False when the server did not start; error() then says why.
    bool running() const { return port_ > 0; }
    std::string const& error() const { return error_; }
    int port() const { return port_; }

    // "http://127.0.0.1:PORT" followed by `path` (which starts with "/").
    std::string url(std::string const& path) const;

    // Replaces the control file: a JSON object from request path to a list of
    // behaviours, one per request in turn (see the script's help).
    void set_control(std::string const& json) const;

    // The requests seen so far, one JSON text per request, oldest first.
    std::vector<std::string> requests() const;

    // A request for `path` whose query starts with `query_start` was seen.
    bool requested(std::string const& path, std::string const& query_start) const;

private:
    std::filesystem::path root_;
    std::filesystem::path control_;
    std::filesystem::path log_;
    int pid_ = -1;
    int stdin_fd_ = -1;
    int port_ = 0;
    std::string error_;
};

// A port of 127.0.0.1 that nothing listens on: it was free a moment ago.
int closed_port();

// The value of a string or number member `key` in one of the server's
// request lines, "" when absent or null. Good enough for the flat lines
// the server writes; not a JSON reader.
std::string request_field(std::string const& line, std::string const& key);

}  // namespace kv3test

#endif
