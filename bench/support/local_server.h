// The loopback test server the download benchmarks fetch from.
#ifndef BENCH_SUPPORT_LOCAL_SERVER_H
#define BENCH_SUPPORT_LOCAL_SERVER_H

#include <filesystem>
#include <memory>

#include "tests/support/http_server.h"

namespace bench {

// Serves `root` on 127.0.0.1 and lets the downloader fetch from there;
// null, with the reason on standard error, when the server does not start.
std::unique_ptr<kv3test::HttpServer> start_local_server(const std::filesystem::path& root);

} // namespace bench

#endif
