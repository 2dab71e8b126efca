/*
 * Appends a file's bytes to `out` in 64 KiB pieces until end of file, a short read, or more than
 * `limit` bytes are held.
 */
#include "orvex/finder/private/walk_file.h"

#include "orvex/files/io/regular_file.h"

#include <cstdio>

namespace orvex {

void read_whole_file(const char* path, unsigned long limit, std::vector<unsigned char>& out)
{
    std::FILE* file = path != nullptr ? open_regular_stream(path) : nullptr;
    if (file == nullptr) {
        return;
    }
    constexpr std::size_t kPiece = 65536;
    // The limit is checked before each piece, so `out` can pass it by up to 65536 bytes: limit
    // 100000 stops at 131072.
    while (out.size() <= limit) {
        const std::size_t had = out.size();
        out.resize(had + kPiece);
        const std::size_t got = std::fread(out.data() + had, 1, kPiece, file);
        out.resize(had + got);
        if (got == 0) {
            break;
        }
    }
    std::fclose(file);
}

} // namespace orvex
