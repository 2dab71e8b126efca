// Scans a 2 GiB tar.xz of 1,000 members for a game's files, the installed
// copy lying in a zip that is the archive's last member, and times that
// against bsdtar unpacking the whole archive to /dev/null, in the same run:
//
//   bsdtar -xOf ARCHIVE > /dev/null
//
//   bench_archive_scan [FOLDER]
//
// The archive is written straight into a fresh folder under FOLDER
// (default: TMPDIR or /tmp): 999 members of 2 MiB of noise each and the zip
// (made by zip), as concatenated xz streams (one per tar header, one per
// member's bytes, made once by xz and repeated), which xz and libarchive
// read as one. It needs about 2 GiB of free room and is deleted at the end.
// Each side runs once before timing, then the two alternate; the medians
// count.

#include "orvex/finder/scan_source.h"

#include "bench/support/bench_support.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <sys/statvfs.h>

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 5;
constexpr int kMembers = 1000;
// 2 GiB over the members, in whole tar blocks.
constexpr std::uint64_t kMemberBytes = ((std::uint64_t{2} << 30) / kMembers) / 512 * 512;
constexpr std::uint64_t kRoomNeeded = std::uint64_t{3} << 30;
const char kGameFile[] = "KV3 1.2 3\n";

std::string file_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write_bytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

// A ustar header of a regular file.
std::string tar_header(const std::string& name, std::uint64_t size)
{
    std::string header(512, '\0');
    std::memcpy(header.data(), name.data(), std::min<std::size_t>(name.size(), 99));
    std::snprintf(header.data() + 100, 8, "%07o", 0644u);
    std::snprintf(header.data() + 108, 8, "%07o", 0u);
    std::snprintf(header.data() + 116, 8, "%07o", 0u);
    std::snprintf(header.data() + 124, 12, "%011llo", static_cast<unsigned long long>(size));
    std::snprintf(header.data() + 136, 12, "%011o", 1700000000u);
    header[156] = '0';
    std::memcpy(header.data() + 257, "ustar\0" "00", 8);
    std::memset(header.data() + 148, ' ', 8);
    unsigned sum = 0;
    for (const char c : header) {
        sum += static_cast<unsigned char>(c);
    }
    std::snprintf(header.data() + 148, 8, "%06o", sum);
    header[155] = ' ';
    return header;
}

// `bytes` as one xz stream, made by xz in `work`.
bool xz_stream(const fs::path& work, const std::string& bytes, std::string* stream)
{
    const fs::path plain = work / "piece";
    if (!write_bytes(plain, bytes) || !bench::run_silently({"xz", "-0", "-f", plain.string()})) {
        return false;
    }
    *stream = file_bytes(work / "piece.xz");
    fs::remove(work / "piece.xz");
    return !stream->empty();
}

// Writes the archive; false (with a message) when it cannot.
bool make_archive(const fs::path& work, const fs::path& archive)
{
    // The installed copy, in a zip that zip makes.
    const fs::path copy = work / "copy";
    std::error_code ec;
    fs::create_directories(copy / "Game" / "DATA", ec);
    if (!write_bytes(copy / "Game" / "DATA" / "INTRO.DAT", kGameFile) ||
        !write_bytes(copy / "Game" / "readme.txt", "read me\n") ||
        !bench::run_silently({"zip", "-q", "-r", (work / "copy.zip").string(), "Game"}, copy.string())) {
        std::fprintf(stderr, "cannot make the installed copy's zip\n");
        return false;
    }
    std::string zip = file_bytes(work / "copy.zip");
    const std::uint64_t zip_size = zip.size();
    zip.resize((zip.size() + 511) / 512 * 512, '\0');

    std::uint64_t seed = 0x9e3779b97f4a7c15ull;
    std::vector<std::uint64_t> block(kMemberBytes / sizeof(std::uint64_t));
    if (!bench::write_noise_file(work / "noise", kMemberBytes, &seed, &block)) {
        return false;
    }
    std::string data;
    std::string zip_stream;
    if (!xz_stream(work, file_bytes(work / "noise"), &data) ||
        !xz_stream(work, tar_header("extras/copy.zip", zip_size) + zip + std::string(1024, '\0'), &zip_stream)) {
        std::fprintf(stderr, "cannot compress with xz\n");
        return false;
    }
    fs::remove(work / "noise");

    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    char name[64] = {};
    for (int i = 0; i + 1 < kMembers && out.good(); ++i) {
        std::snprintf(name, sizeof name, "data/pack%04d.dat", i);
        std::string header;
        if (!xz_stream(work, tar_header(name, kMemberBytes), &header)) {
            return false;
        }
        out.write(header.data(), static_cast<std::streamsize>(header.size()));
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
    }
    out.write(zip_stream.data(), static_cast<std::streamsize>(zip_stream.size()));
    out.close();
    if (!out.good()) {
        std::fprintf(stderr, "cannot write %s\n", archive.c_str());
        return false;
    }
    return true;
}

// The scan as the setup window runs it: a progress callback, and a hook
// that reads the game's file.
bool scan(const std::string& archive, const orvex::FileProbes& probes)
{
    int reports = 0;
    const orvex::Found found = orvex::scan_source(archive, probes, [&reports](double, const std::string&) {
        ++reports;
        return true;
    });
    if (found.kind != 1 || found.items.size() != 1 || found.inner_folder != "Game/" || reports < kMembers) {
        std::fprintf(stderr, "the scan did not find the installed copy:\n%s", found.report.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path work = bench::work_folder(argc, argv, "archive-scan");
    if (work.empty()) {
        return 1;
    }
    struct statvfs room {};
    if (::statvfs(work.c_str(), &room) != 0 ||
        static_cast<std::uint64_t>(room.f_bavail) * room.f_frsize < kRoomNeeded) {
        std::fprintf(stderr, "%s has less than 3 GiB free\n", work.c_str());
        std::error_code ignored;
        fs::remove_all(work, ignored);
        return 1;
    }
    const std::string archive = (work / "big.tar.xz").string();
    orvex::FileProbes probes;
    probes.probes.push_back({0, "data/intro.dat", 4096, [](const std::vector<unsigned char>& bytes) {
                                 orvex::ProbeVerdict verdict;
                                 if (std::string(bytes.begin(), bytes.end()) == kGameFile) {
                                     verdict.game = "kv3";
                                     verdict.version = "1.2";
                                     verdict.score = 3;
                                 }
                                 return verdict;
                             }});
    int status = 1;
    std::printf("writing a tar.xz of %d members, %llu bytes each, in %s\n", kMembers,
                static_cast<unsigned long long>(kMemberBytes), work.c_str());
    if (make_archive(work, archive)) {
        const auto peer = [&] { return bench::run_silently({"bsdtar", "-xOf", archive}, work.string()); };
        const auto ours = [&] { return scan(archive, probes); };
        if (peer() && ours()) {
            const bench::Medians medians = bench::interleaved(kRounds, peer, ours);
            if (medians.ok) {
                std::printf("%.2f GiB tar.xz\n", static_cast<double>(fs::file_size(archive)) / (1 << 30));
                std::printf("bsdtar -xOf to /dev/null: %.3f s\n", medians.peer);
                std::printf("scan_source: %.3f s\n", medians.ours);
                std::printf("archive scan: %.2f x bsdtar\n", medians.ours / medians.peer);
                status = 0;
            }
        }
    }
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return status;
}
