// Reads a games catalog of 256 KB, and one of twice the size, with the
// catalog reader and, in the same run, with the JSON reader alone over the
// same text: what the catalog reader adds to the parse it starts with.
//
//   bench_catalog_reader
//
// The two sides take turns, one read each (a read includes freeing what it
// made), many rounds; the medians count. The last line is the catalog
// reader's time over the JSON reader's at 256 KB.
#include "bench/support/bench_support.h"
#include "bench/support/hex_digest.h"
#include "startup/json_reader.h"
#include "upgrades/catalog/catalog_reader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One read of each side per round, so that both see the same load on a
// busy machine.
constexpr int rounds = 401;

std::string source(unsigned n, unsigned i, bool compact)
{
    char text[640];
    std::snprintf(text, sizeof text,
                  "        {\"url\": \"https://archive.example.org/download/game-%u-original/Game%u-Original-%u.zip\", "
                  "\"sha256\": \"%s\", \"name\": \"Game%u-Original-%u.zip\", \"note\": \"the original game, as it "
                  "was sold\", \"size\": %u%s}",
                  n, n, i, bench::hex_digest(n * 7 + i).c_str(), n, i, 100000000u + n * 31u + i,
                  compact ? ", \"game_min\": \"1.7.0\"" : "");
    return text;
}

// One game as a catalog file writes it (one member a line, as in the JSON
// reader's benchmark), with the members the built-in catalog gives its games.
void append_game(std::string& out, unsigned n)
{
    char head[2560];
    std::snprintf(head, sizeof head,
                  "    {\n"
                  "      \"key\": \"g%u\",\n"
                  "      \"family\": \"f%u\",\n"
                  "      \"order\": %u,\n"
                  "      \"state\": \"released\",\n"
                  "      \"section\": \"MORE FROM HEXFALL\",\n"
                  "      \"name\": \"Game number %u\",\n"
                  "      \"title\": \"Game number %u\",\n"
                  "      \"heading\": \"GAME NUMBER %u\",\n"
                  "      \"button\": \"GAME %u\",\n"
                  "      \"description\": \"The %u-th game of the family, rebuilt for today's computers.\",\n"
                  "      \"repo\": \"game-%u\",\n"
                  "      \"report\": \"https://code.example.com/maker/game-%u/issues\",\n"
                  "      \"tag_prefix\": \"g%u-v\",\n"
                  "      \"program\": \"g%u\",\n"
                  "      \"assets\": {\n"
                  "        \"windows\": \"Game%u-{tag}-win64.zip\",\n"
                  "        \"mac\": \"Game%u-{tag}-mac.dmg\",\n"
                  "        \"linux\": \"Game%u-{tag}-x86_64.AppImage\"\n"
                  "      },\n"
                  "      \"files\": {\n"
                  "        \"windows\": \"Game%u-v{version}-win64.zip\",\n"
                  "        \"mac\": \"Game%u-{tag}-mac.dmg\",\n"
                  "        \"linux\": \"Game%u-v{version}-x86_64.AppImage\",\n"
                  "        \"windows_setup\": \"Game%u-Setup-v{version}.exe\"\n"
                  "      },\n"
                  "      \"badge\": \"badge_g%u.png\",\n"
                  "      \"badge_sha256\": \"%s\",\n"
                  "      \"needs\": [%s],\n"
                  "      \"min_launcher\": \"1.5.2\",\n",
                  n, n % 4, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, bench::hex_digest(n).c_str(),
                  n == 0 ? "" : "\"g0\"");
    out += head;
    // The built-in catalog has about one source of original files a game:
    // here every game has one, every other game a compact one too.
    out += "      \"original\": [\n" + source(n, 0, false) + "\n      ]";
    out += n % 2 == 0 ? ",\n      \"compact\": [\n" + source(n, 1, true) + "\n      ]\n    }" : "\n    }";
}

std::string catalog_of_size(std::size_t bytes)
{
    std::string out =
        "{\n"
        "  \"catalog\": 1,\n"
        "  \"revision\": 16,\n"
        "  \"homes\": [\n"
        "    {\"key\": \"hub\", \"releases\": \"https://api.example.com/repos/maker/{repo}/releases?per_page={count}\", "
        "\"order\": 1},\n"
        "    {\"key\": \"tea\", \"releases\": \"https://tea.example.org/api/v1/repos/maker/{repo}/releases?limit=40\", "
        "\"order\": 2}\n"
        "  ],\n"
        "  \"counts\": \"https://example.net/count\",\n"
        "  \"catalog_sources\": [\"https://example.net/games.json\"],\n"
        "  \"families\": [\n"
        "    {\"key\": \"f0\", \"name\": \"F0\", \"order\": 1},\n"
        "    {\"key\": \"f1\", \"name\": \"F1\", \"order\": 2},\n"
        "    {\"key\": \"f2\", \"name\": \"F2\", \"order\": 3},\n"
        "    {\"key\": \"f3\", \"name\": \"F3\", \"order\": 4}\n"
        "  ],\n"
        "  \"games\": [\n";
    for (unsigned n = 0; out.size() < bytes; ++n) {
        if (n > 0) {
            out += ",\n";
        }
        append_game(out, n);
    }
    out += "\n  ]\n}\n";
    return out;
}

struct Times {
    double ours = 0;  // microseconds per read
    double peer = 0;
};

// false when the text does not read as a catalog: the figures would then
// time a refusal.
bool measure(const std::string& text, Times& times)
{
    {
        upgrades::update::Catalog catalog;
        std::string error;
        if (!upgrades::update::read_catalog(text, catalog, error)) {
            std::fprintf(stderr, "the generated catalog does not read: %s\n", error.c_str());
            return false;
        }
    }
    std::vector<double> ours;
    std::vector<double> peer;
    for (int round = 0; round < rounds; ++round) {
        Clock::time_point start = Clock::now();
        {
            upgrades::update::Catalog catalog;
            std::string error;
            upgrades::update::read_catalog(text, catalog, error);
        }
        ours.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        start = Clock::now();
        {
            upgrades::update::JsonValue value;
            std::string error;
            upgrades::update::read_json(text, value, error);
        }
        peer.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    times.ours = bench::median(ours);
    times.peer = bench::median(peer);
    return true;
}

}  // namespace

int main()
{
    // As in the JSON reader's benchmark: freed memory stays in the process,
    // as a long-running launcher's heap does, so the kernel's page handling
    // is not what is measured.
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);

    const std::string small = catalog_of_size(256 << 10);
    const std::string large = catalog_of_size(512 << 10);
    Times at_small;
    Times at_large;
    if (!measure(small, at_small) || !measure(large, at_large)) {
        return 1;
    }
    std::printf("%-8s %12s %14s %14s\n", "text", "bytes", "read_catalog", "json reader");
    std::printf("%-8s %12zu %11.1f us %11.1f us\n", "256 KB", small.size(), at_small.ours, at_small.peer);
    std::printf("%-8s %12zu %11.1f us %11.1f us\n", "512 KB", large.size(), at_large.ours, at_large.peer);
    std::printf("twice the text: %.2f x the time (json reader %.2f x)\n", at_large.ours / at_small.ours,
                at_large.peer / at_small.peer);
    std::printf("catalog: %.2f x json reader\n", at_small.ours / at_small.peer);
    return 0;
}
