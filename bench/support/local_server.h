// The loopback test server the download benchmarks fetch from.
#ifndef BENCH_SUPPORT_LOCAL_SERVER_H
#define BENCH_SUPPORT_LOCAL_SERVER_H

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/http_server.h"

namespace bench {

// Serves `root` on 127.0.0.1 and lets the downloaders (the launcher's and
// the kit's) fetch from there; null, with the reason on standard error,
// when the server does not start.
std::unique_ptr<kv3test::HttpServer> start_local_server(const std::filesystem::path& root);

// One large noise file served from a fresh work folder.
struct ServedNoise {
    std::uint64_t mib = 0;
    std::uint64_t size = 0;                         // in bytes
    std::filesystem::path folder;                   // the caller removes it
    std::filesystem::path file;                     // <folder>/www/<name>
    std::uint64_t seed = 0;                         // goes on for further noise files
    std::unique_ptr<kv3test::HttpServer> server;
};

// For `bench_<x> [folder] [MiB]`: a work folder named after `bench_name`
// under the first argument (else TMPDIR), holding www/`file_name` of the
// second argument's MiB (else `default_mib`) of noise from `seed`, and the
// server on www/. Nothing, with a message and nothing left behind, when any
// of it fails.
std::optional<ServedNoise> serve_noise_file(int argc, char** argv, const std::string& bench_name,
                                            std::uint64_t default_mib, const std::string& file_name,
                                            std::uint64_t seed);

} // namespace bench

#endif
