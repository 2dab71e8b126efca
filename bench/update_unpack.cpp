// Unpacks a 1 GiB zip of mixed file sizes the way the kit unpacks a game's
// downloaded update, and compares it with bsdtar -xf in the same run (see
// bench/support/zip_unpack_run.h).
//
//   bench_update_unpack [FOLDER]
//
// The last line reads "update unpack: R x bsdtar", R our median over the
// peer's.

#include "orvex/update/apply/update_archive.h"

#include "bench/support/zip_unpack_run.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    return bench::zip_unpack_run(argc, argv, "update-unpack", "update unpack",
                                 [](const std::filesystem::path& zip, const std::filesystem::path& out) {
                                     std::string error;
                                     if (!orvex::unpack_update_archive(zip.string(), out.string(), error)) {
                                         std::fprintf(stderr, "update unpack: %s\n", error.c_str());
                                         return false;
                                     }
                                     return true;
                                 });
}
