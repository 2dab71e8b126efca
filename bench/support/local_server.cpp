#include "bench/support/local_server.h"

#include <cstdio>
#include <cstdlib>

// The test server's code, built once for every benchmark that serves files.
#include "tests/support/http_server.cpp"

namespace bench {

std::unique_ptr<kv3test::HttpServer> start_local_server(const std::filesystem::path& root)
{
    setenv("KV3_DOWNLOAD_LOCAL_HTTP", "1", 1);
    // From the build's own record of the source folder: a compiler cache
    // may turn file names into relative ones.
    const std::filesystem::path script = std::filesystem::path(KV3_SOURCE_DIR) / "tests" / "tools" / "http_server.py";
    auto server = std::make_unique<kv3test::HttpServer>(root, script);
    if (!server->running()) {
        std::fprintf(stderr, "test server: %s\n", server->error().c_str());
        return nullptr;
    }
    return server;
}

} // namespace bench
