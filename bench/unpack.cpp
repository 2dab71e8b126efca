// Unpacks a 1 GiB zip of mixed file sizes into a staging folder the way a
// game's package is unpacked, and compares it with bsdtar -xf in the same
// run (see bench/support/zip_unpack_run.h).
//
//   bench_unpack [FOLDER]
//
// The last line reads "unpack: R x bsdtar", R our median over the peer's.

#include "games/install/unpack_package.h"

#include "bench/support/zip_unpack_run.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    return bench::zip_unpack_run(argc, argv, "unpack", "unpack",
                                 [](const std::filesystem::path& zip, const std::filesystem::path& out) {
                                     std::string error;
                                     if (!sdlfe::games::unpack_into(zip.string(), out, {}, &error)) {
                                         std::fprintf(stderr, "unpack: %s\n", error.c_str());
                                         return false;
                                     }
                                     return true;
                                 });
}
