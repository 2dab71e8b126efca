// Reads catalog-like JSON documents of growing size with the launcher's JSON
// reader. The bytes-per-second column should stay flat across sizes (the
// reader is one pass) and well above 100 MB/s.
#include "bench/support/hex_digest.h"
#include "startup/json_reader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <string>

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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
