// Judges a release list as one home's answer, which reads it with the kit's
// reader and then judges what was kept, and writes the most heap that held
// at once:
//   kit_list_memory LIST_FILE OUT_FILE
// OUT_FILE gets "<peak bytes> <list bytes>". The program counts its own
// allocations, its operator new and delete being its own, so the count is
// the same under AddressSanitizer, whose padding and quarantine would make
// the process's size say little.
#include "orvex/update/catalog/update_verdict.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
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

// The standard library asks these for its sort's scratch space; the
// sanitizer's own would hand out what the delete below could not free.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    release(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    release(block);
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
    if (argc != 3) {
        std::fprintf(stderr, "usage: kit_list_memory LIST_FILE OUT_FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
    std::string text(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // The answer holds its own copy of the text, made before the count.
    const std::vector<orvex::HomeAnswer> answers = {{"a", text, ""}};
    orvex::ThisCopy copy;
    copy.tag = "v1.0.0";
    copy.tag_prefix = "v";
    copy.package = "kv9-{version}.zip";
    counting = true;
    {
        const orvex::UpdateCheck check = orvex::judge_update(copy, answers);
    }
    counting = false;
    std::ofstream out(argv[2], std::ios::binary);
    out << peak_bytes << " " << text.size() << "\n";
    return out ? 0 : 1;
}
