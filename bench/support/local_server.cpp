/*
 * Starts the loopback test server for download benchmarks. serve_noise_file makes the work folder,
 * writes the noise file under www/, then starts the server there, removing the folder again when
 * the file or the server fails after the folder exists.
 */
#include "bench/support/local_server.h"

#include "bench/support/bench_support.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

// The test server's code, built once for every benchmark that serves files.
#include "tests/support/build_paths.h"
#include "tests/support/http_server.cpp"

namespace bench {

std::unique_ptr<kv3test::HttpServer> start_local_server(const std::filesystem::path& root)
{
    // Set with overwrite in this process's environment before the server starts.
    setenv("KV3_DOWNLOAD_LOCAL_HTTP", "1", 1);
    setenv("ORVEX_LOCAL_HTTP", "1", 1);
    // From the build's own record of the source folder: a compiler cache
    // may turn file names into relative ones.
    const std::filesystem::path script = std::filesystem::path(kv3test::test_tools()) / "http_server.py";
    auto server = std::make_unique<kv3test::HttpServer>(root, script);
    if (!server->running()) {
        std::fprintf(stderr, "test server: %s\n", server->error().c_str());
        return nullptr;
    }
    return server;
}

std::optional<ServedNoise> serve_noise_file(int argc, char** argv, const std::string& bench_name,
                                            std::uint64_t default_mib, const std::string& file_name,
                                            std::uint64_t seed)
{
    ServedNoise served;
    // A second argument that is not a number gives 0 MiB.
    served.mib = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : default_mib;
    // For example, 64 MiB gives 67108864 bytes.
    served.size = served.mib * 1024 * 1024;
    served.folder = work_folder(argc, argv, bench_name);
    if (served.folder.empty()) {
        return std::nullopt;
    }
    std::filesystem::create_directories(served.folder / "www");
    served.file = served.folder / "www" / file_name;
    served.seed = seed;
    // 131072 eight-byte words: a 1 MiB scratch block.
    std::vector<std::uint64_t> block(1 << 17);
    if (!write_noise_file(served.file, served.size, &served.seed, &block)) {
        std::fprintf(stderr, "could not write %s\n", served.file.c_str());
        std::filesystem::remove_all(served.folder);
        return std::nullopt;
    }
    served.server = start_local_server(served.folder / "www");
    if (!served.server) {
        std::filesystem::remove_all(served.folder);
        return std::nullopt;
    }
    return served;
}

} // namespace bench
