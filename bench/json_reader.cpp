// Reads catalog-like JSON documents of growing size with the launcher's JSON
// reader. The bytes-per-second column should stay flat across sizes (the
// reader is one pass) and well above 100 MB/s.
//
// First it prints the peak heap each read takes per byte of its text (the
// text itself not counted): the JSON tree of a catalog and of a text of tiny
// values, and the release-list reader over a host's list, over hostile lists
// of 8 MiB, and the launcher's judging of four of them. Targets: a small
// constant for the tree, well under one byte a byte for release lists.
#include "bench/support/bench_support.h"
#include "bench/support/hex_digest.h"
#include "net/homes/release_records.h"
#include "startup/json_reader.h"
#include "upgrades/platform.h"
#include "upgrades/releases/release_list.h"
#include "upgrades/self_update/verdict.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <new>
#include <string>
#include <vector>

// Every allocation of the program is counted while `counting` is set: the
// heap in use and its peak.
namespace {

bool counting = false;
std::size_t in_use = 0;
std::size_t peak = 0;

void* counted_new(std::size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    if (counting) {
        in_use += malloc_usable_size(block);
        peak = std::max(peak, in_use);
    }
    return block;
}

void counted_delete(void* block)
{
    if (block != nullptr && counting) {
        in_use -= std::min(in_use, malloc_usable_size(block));
    }
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) { return counted_new(size); }
void* operator new[](std::size_t size) { return counted_new(size); }
void operator delete(void* block) noexcept { counted_delete(block); }
void operator delete[](void* block) noexcept { counted_delete(block); }
void operator delete(void* block, std::size_t) noexcept { counted_delete(block); }
void operator delete[](void* block, std::size_t) noexcept { counted_delete(block); }

namespace {

// One game entry as a catalog or release list carries it: short strings,
// numbers kept as text, nested lists of files with checksums, and notes with
// escapes.
void append_game(std::string& out, unsigned n)
{
    char head[512];
    std::snprintf(head, sizeof head,
                  "    {\n"
                  "      \"key\": \"game%u\",\n"
                  "      \"name\": \"Game number %u\",\n"
                  "      \"order\": %u,\n"
                  "      \"state\": \"released\",\n"
                  "      \"tag_prefix\": \"g%u-v\",\n"
                  "      \"repo\": \"maker/game%u\",\n"
                  "      \"min_launcher\": \"2.4.0\",\n"
                  "      \"ratio\": -1.25e-3,\n"
                  "      \"playable\": true,\n"
                  "      \"hidden\": false,\n"
                  "      \"replaced_by\": null,\n",
                  n, n, n, n, n);
    out += head;
    out += "      \"notes\": \"Fixes:\\n- the caf\\u00e9 menu \\\"wraps\\\" again\\n- saves on \\\\\\\\server\\\\share"
           " load\\n- \\ud83d\\ude00 in names\\n\",\n";
    out += "      \"files\": [\n";
    for (unsigned f = 0; f < 6; ++f) {
        char file[160];
        std::snprintf(file, sizeof file,
                      "        {\"name\": \"game%u-linux-x86_64-part%u.tar.xz\", \"size\": %u, \"sha256\": \"", n, f,
                      1000000u + n * 7919u + f);
        out += file;
        out += bench::hex_digest(n * 31 + f);
        out += f + 1 < 6 ? "\"},\n" : "\"}\n";
    }
    out += "      ],\n      \"needs\": [\"kv3\", \"qm\"]\n    }";
}

std::string catalog_of_size(std::size_t bytes)
{
    std::string out = "{\n  \"format\": 1,\n  \"revision\": 16,\n  \"games\": [\n";
    for (unsigned n = 0; out.size() < bytes; ++n) {
        if (n > 0) {
            out += ",\n";
        }
        append_game(out, n);
    }
    out += "\n  ]\n}\n";
    return out;
}

void read_catalog(benchmark::State& state)
{
    const std::string text = catalog_of_size(static_cast<std::size_t>(state.range(0)));
    {
        upgrades::update::JsonValue check;
        std::string error;
        if (!upgrades::update::read_json(text, check, error)) {
            state.SkipWithError(("the generated catalog does not read: " + error).c_str());
            return;
        }
    }
    for (auto _ : state) {
        upgrades::update::JsonValue value;
        std::string error;
        benchmark::DoNotOptimize(upgrades::update::read_json(text, value, error));
        benchmark::DoNotOptimize(value.members.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["doc_bytes"] = static_cast<double>(text.size());
}

BENCHMARK(read_catalog)->Arg(256 << 10)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMicrosecond);

// The peak heap of `work` over `bytes` of text, per byte, and its time.
struct Cost {
    double per_byte = 0;
    double seconds = 0;
};

Cost cost_of(std::size_t bytes, const std::function<void()>& work)
{
    in_use = 0;
    peak = 0;
    counting = true;
    const bench::Clock::time_point start = bench::Clock::now();
    work();
    const double seconds = bench::seconds_since(start);
    counting = false;
    return {static_cast<double>(peak) / static_cast<double>(bytes), seconds};
}

std::string repeated(const std::string& open, const std::string& unit, const std::string& last, std::size_t bytes)
{
    std::string text = open;
    while (text.size() + last.size() < bytes) {
        text += unit;
    }
    return text + last;
}

// A release as a code host lists it: a body, the author and its assets with
// their uploaders, and the members nobody here reads.
std::string host_release(unsigned n)
{
    const std::string user = R"({"login": "maker", "id": 1, "node_id": "MDQ6VXNlcjE=", "avatar_url": )"
                             R"("https://avatars.example.com/u/1?v=4", "url": "https://api.example.com/users/maker", )"
                             R"("type": "User", "site_admin": false})";
    std::string assets;
    for (unsigned a = 0; a < 6; ++a) {
        assets += std::string(a ? ", " : "") + R"({"url": "https://api.example.com/assets/)" + std::to_string(a) +
                  R"(", "id": )" + std::to_string(a) + R"(, "name": "game-)" + std::to_string(n) + "-" +
                  std::to_string(a) + R"(.zip", "label": "", "uploader": )" + user +
                  R"(, "content_type": "application/zip", "state": "uploaded", "size": )" +
                  std::to_string(1000000 + a) + R"(, "download_count": 42, "created_at": "2024-02-27T19:35:32Z", )"
                  R"("browser_download_url": "https://example.com/download/v1.)" + std::to_string(n) + "/game-" +
                  std::to_string(n) + "-" + std::to_string(a) + R"(.zip"})";
    }
    return R"({"url": "https://api.example.com/releases/)" + std::to_string(n) + R"(", "id": )" + std::to_string(n) +
           R"(, "author": )" + user + R"(, "tag_name": "v1.)" + std::to_string(n) +
           R"(.0", "name": "Version", "draft": false, "prerelease": false, "created_at": "2024-02-27T19:35:32Z", )"
           R"("body": "## Changes\n- Faster loading\n- Fixes for saves\n\nThanks to everyone who reported.", )"
           R"("assets": [)" + assets + "]}";
}

std::string host_list(std::size_t bytes)
{
    std::string text = "[";
    for (unsigned n = 0; text.size() < bytes; ++n) {
        text += (n ? ", " : "") + host_release(n);
    }
    return text + "]";
}

void print_memory()
{
    constexpr std::size_t list_bytes = 8 << 20;
    struct Text {
        const char* what;
        std::string text;
        bool tree;
    };
    const std::vector<Text> texts = {
        {"JSON tree, a catalog of 4 MiB", catalog_of_size(4 << 20), true},
        {"JSON tree, 4 MiB of [0,0,...]", repeated("[", "0,", "0]", 4 << 20), true},
        {"JSON tree, 4 MiB of [{},{},...]", repeated("[", "{},", "{}]", 4 << 20), true},
        {"release list, a host's list of 8 MiB", host_list(list_bytes), false},
        {"release list, 8 MiB of [0,0,...]", repeated("[", "0,", "0]", list_bytes), false},
        {"release list, 8 MiB of tiny releases",
         repeated("[", R"({"tag_name": "v1.0.0", "assets": [{}, {}]},)", R"({"tag_name": "v1"}])", list_bytes), false},
        {"release list, one 8 MiB body",
         repeated(R"([{"tag_name": "v1.0.0", "body": ")", "- a line of notes\n", R"("}])", list_bytes), false},
        {"release list, 8 MiB of assets",
         repeated(R"([{"tag_name": "v1.0.0", "assets": [)", R"({"name": "a.zip", "size": 1},)", R"({}]}])",
                  list_bytes),
         false},
    };
    std::printf("peak heap per byte of text (the text not counted):\n");
    for (const Text& t : texts) {
        const Cost cost = cost_of(t.text.size(), [&] {
            if (t.tree) {
                upgrades::update::JsonValue value;
                std::string error;
                benchmark::DoNotOptimize(upgrades::update::read_json(t.text, value, error));
            } else {
                std::vector<upgrades::update::Release> releases;
                std::string error;
                benchmark::DoNotOptimize(upgrades::update::read_release_list(t.text, &releases, &error));
            }
        });
        std::printf("  %-42s %7.2f bytes a byte, %6.1f ms\n", t.what, cost.per_byte, cost.seconds * 1000);
    }
    // The launcher's check: four homes, each answering a hostile list.
    std::vector<upgrades::update::Answer> answers;
    std::size_t bytes = 0;
    for (const std::size_t t : {3, 5, 6, 7}) {
        answers.push_back({texts[t].text, "", 0, 0});
        bytes += texts[t].text.size();
    }
    const Cost judged = cost_of(bytes, [&] {
        benchmark::DoNotOptimize(upgrades::update::judge("v2.4.1", answers, upgrades::update::Platform::Linux));
    });
    std::printf("judging four 8 MiB release lists: %.1f ms, peak heap %.2f bytes a byte\n", judged.seconds * 1000,
                judged.per_byte);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    // glibc hands freed heap back to the kernel after an iteration or not,
    // depending on thresholds it adjusts as it goes, and on a virtual machine
    // each fresh page can cost microseconds: the largest size then swings
    // several-fold from run to run while measuring only the kernel. Keeping
    // freed memory in the process, as a long-running launcher's heap does,
    // measures the reader.
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    print_memory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
