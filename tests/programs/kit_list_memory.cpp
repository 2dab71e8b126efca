// Reads a release list through the kit's reader, or through the verdict
// that reads it, and writes the most heap that call held at once:
//   kit_list_memory read|judge LIST_FILE OUT_FILE
// OUT_FILE gets "<peak bytes> <list bytes>". The program counts its own
// allocations, its operator new and delete being its own, so the count is
// the same under AddressSanitizer, whose padding and quarantine would make
// the process's size say little.
#include "orvex/update/kit_releases.h"
#include "orvex/update/update_verdict.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One thread only: the call measured runs on it.
bool counting = false;
long long live_bytes = 0;
long long peak_bytes = 0;

void* allocate(std::size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    if (counting) {
        live_bytes += static_cast<long long>(malloc_usable_size(block));
        peak_bytes = std::max(peak_bytes, live_bytes);
    }
    return block;
}

void release(void* block) noexcept
{
    if (block == nullptr) {
        return;
    }
    if (counting) {
        live_bytes -= static_cast<long long>(malloc_usable_size(block));
    }
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}

void* operator new[](std::size_t size)
{
    return allocate(size);
}

void operator delete(void* block) noexcept
{
    release(block);
}

void operator delete[](void* block) noexcept
{
    release(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    release(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    release(block);
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: kit_list_memory read|judge LIST_FILE OUT_FILE\n");
        return 2;
    }
    const std::string mode = argv[1];
    std::ifstream in(argv[2], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::vector<orvex::KitRelease> releases;
    std::string error;
    // The answers hold their own copy of the text, made before the count.
    const std::vector<orvex::HomeAnswer> answers = {{"a", text, ""}};
    orvex::ThisCopy copy;
    copy.tag = "v1.0.0";
    copy.tag_prefix = "v";
    copy.package = "kv9-{version}.zip";
    {
        counting = true;
        if (mode == "judge") {
            const orvex::UpdateCheck check = orvex::judge_update(copy, answers);
        } else {
            orvex::read_releases(text, releases, error);
        }
        counting = false;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out << peak_bytes << " " << text.size() << "\n";
    return out ? 0 : 1;
}
