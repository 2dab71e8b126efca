// Reads all entry data of a zip, a tar.xz, a 7z and an ISO image with the
// archive reader and compares it, in the same run, with
//
//   bsdtar -xOf ARCHIVE > /dev/null
//
//   bench_archive_read [FOLDER]
//
// The archives are made by the real tools from one tree in a fresh folder
// under FOLDER (default: TMPDIR or /tmp), deleted at the end. Each side reads
// each archive once before timing, then the two alternate; the medians
// count. It also reads a zip inside a zip through the entry stream with
// TMPDIR pointing at an empty folder, which must stay empty, and prints the
// peak memory of this process after the warm-up reads and after the timed
// ones: reading more does not make it grow.

#include "orvex/archive/archive_reader.h"

#include "bench/support/bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int rounds = 3;

// Bytes that compress about as well as a game's files: runs of words with
// noise between them.
bool write_file(const fs::path& path, std::uint64_t size, std::uint64_t* seed)
{
    static const char* const words[] = {"texture ", "sound ", "level ", "model ", "script ", "0000 ", "ffff "};
    std::string block;
    block.reserve(1 << 20);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    for (std::uint64_t done = 0; ok && done < size;) {
        block.clear();
        while (block.size() < (1 << 20)) {
            *seed ^= *seed << 13;
            *seed ^= *seed >> 7;
            *seed ^= *seed << 17;
            if (*seed % 3 == 0) {
                block.append(reinterpret_cast<const char*>(seed), sizeof *seed);
            } else {
                block += words[*seed % 7];
            }
        }
        const std::size_t bytes = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, block.size()));
        ok = ::write(fd, block.data(), bytes) == static_cast<ssize_t>(bytes);
        done += bytes;
    }
    return ::close(fd) == 0 && ok;
}

bool make_tree(const fs::path& tree)
{
    std::uint64_t seed = 0x9e3779b97f4a7c15ull;
    std::error_code ec;
    for (int i = 0; i < 4; ++i) {
        fs::create_directories(tree / "data", ec);
        if (!write_file(tree / "data" / ("pack" + std::to_string(i) + ".dat"), 12ull << 20, &seed)) {
            return false;
        }
    }
    for (int i = 0; i < 500; ++i) {
        const fs::path folder = tree / "small" / std::to_string(i % 10);
        fs::create_directories(folder, ec);
        if (!write_file(folder / ("f" + std::to_string(i) + ".txt"), 24ull << 10, &seed)) {
            return false;
        }
    }
    return true;
}

// Reads every entry's bytes; the bytes read, or -1 on a failure.
std::int64_t read_all(orvex::ArchiveReader& reader, std::vector<unsigned char>& buffer)
{
    std::int64_t total = 0;
    orvex::ArchiveReader::Entry entry;
    while (reader.next(entry)) {
        for (;;) {
            const std::int64_t got = reader.read(buffer.data(), buffer.size());
            if (got < 0) {
                return -1;
            }
            if (got == 0) {
                break;
            }
            total += got;
        }
    }
    return reader.error.empty() ? total : -1;
}

bool run_ours(const std::string& archive, std::vector<unsigned char>& buffer)
{
    orvex::ArchiveReader reader;
    if (!reader.open_file(archive) || read_all(reader, buffer) < 0) {
        std::fprintf(stderr, "%s: %s\n", archive.c_str(), reader.error.c_str());
        return false;
    }
    return true;
}

// The zip inside the zip, read through the outer reader's entry stream.
std::int64_t read_nested(const std::string& outer_zip, std::vector<unsigned char>& buffer)
{
    orvex::ArchiveReader outer;
    if (!outer.open_file(outer_zip)) {
        return -1;
    }
    std::int64_t total = 0;
    orvex::ArchiveReader::Entry entry;
    while (outer.next(entry)) {
        if (!orvex::is_archive_name(entry.name)) {
            continue;
        }
        orvex::ArchiveReader inner;
        if (!inner.open_stream(outer.entry_stream())) {
            return -1;
        }
        const std::int64_t got = read_all(inner, buffer);
        if (got < 0) {
            return -1;
        }
        total += got;
    }
    return total;
}

long own_peak_kib()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path work = bench::work_folder(argc, argv, "archive");
    if (work.empty()) {
        return 1;
    }
    const fs::path tree = work / "tree";
    const std::string tree_text = tree.string();

    struct Format {
        const char* name;
        std::string file;
        std::vector<std::string> make;
    };
    std::vector<Format> formats = {
        {"zip", (work / "t.zip").string(), {"zip", "-qr", (work / "t.zip").string(), "."}},
        {"tar.xz", (work / "t.tar.xz").string(), {"tar", "-cJf", (work / "t.tar.xz").string(), "."}},
        {"7z", (work / "t.7z").string(), {"7z", "a", "-bd", (work / "t.7z").string(), "."}},
        {"iso", (work / "t.iso").string(), {"xorriso", "-as", "mkisofs", "-quiet", "-R", "-o", (work / "t.iso").string(), "."}},
    };

    int code = 0;
    std::printf("making a tree of 48 MiB in 4 large and 500 small files, and its archives, in %s\n", work.c_str());
    std::vector<unsigned char> buffer(1 << 20);
    if (!make_tree(tree)) {
        std::fprintf(stderr, "could not make the tree\n");
        code = 1;
    }
    for (const Format& format : formats) {
        if (code == 0 && !bench::run_silently(format.make, tree_text)) {
            std::fprintf(stderr, "could not make the %s\n", format.name);
            code = 1;
        }
    }

    const long peak_before = own_peak_kib();
    for (const Format& format : formats) {
        if (code == 0 && (!bench::run_silently({"bsdtar", "-xOf", format.file}) || !run_ours(format.file, buffer))) {
            std::fprintf(stderr, "a warm-up read of the %s failed\n", format.name);
            code = 1;
        }
    }
    const long peak_warm = own_peak_kib();

    double ours_total = 0;
    double peer_total = 0;
    for (const Format& format : formats) {
        if (code != 0) {
            break;
        }
        const std::vector<std::string> peer = {"bsdtar", "-xOf", format.file};
        const bench::Medians times = bench::interleaved(
            rounds, [&peer]() { return bench::run_silently(peer); },
            [&format, &buffer]() { return run_ours(format.file, buffer); });
        if (!times.ok) {
            code = 1;
            break;
        }
        const double o = times.ours;
        const double t = times.peer;
        ours_total += o;
        peer_total += t;
        std::printf("%-7s %6.1f MiB packed: reader %.3f s, bsdtar %.3f s (%.2f x)\n", format.name,
                    static_cast<double>(fs::file_size(format.file)) / (1 << 20), o, t, o / t);
    }

    const long peak_timed = own_peak_kib();
    if (code == 0) {
        // A zip holding the zip, read with TMPDIR at an empty folder.
        const fs::path outer = work / "outer";
        const fs::path empty_tmp = work / "empty-tmp";
        std::error_code ec;
        fs::create_directories(outer, ec);
        fs::create_directories(empty_tmp, ec);
        fs::copy_file(work / "t.zip", outer / "inner.zip", ec);
        if (!bench::run_silently({"zip", "-q0", (work / "outer.zip").string(), "inner.zip"}, outer.string())) {
            code = 1;
        }
        const char* tmp = std::getenv("TMPDIR");
        const std::string saved_tmp = tmp != nullptr ? tmp : "";
        ::setenv("TMPDIR", empty_tmp.c_str(), 1);
        const std::int64_t nested = code == 0 ? read_nested((work / "outer.zip").string(), buffer) : -1;
        const auto left = std::distance(fs::directory_iterator(empty_tmp, ec), fs::directory_iterator());
        if (tmp != nullptr) {
            ::setenv("TMPDIR", saved_tmp.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
        std::printf("nested zip: %lld bytes read through the entry stream, %ld temporary files\n",
                    static_cast<long long>(nested), static_cast<long>(left));
        if (nested <= 0 || left != 0) {
            code = 1;
        }
    }

    std::printf("peak memory: %ld KiB before reading, %ld KiB after one read of each, %ld KiB after the timed "
                "reads, %ld KiB after the nested read\n",
                peak_before, peak_warm, peak_timed, own_peak_kib());
    std::error_code ec;
    fs::remove_all(work, ec);
    if (code != 0 || peer_total <= 0) {
        std::fprintf(stderr, "the benchmark failed\n");
        return 1;
    }
    std::printf("archive read: %.2f x bsdtar\n", ours_total / peer_total);
    return 0;
}
