// Probes a 1 GiB disc image inside a tar.xz, its probe file early and zeros
// after it, and times that against bsdtar unpacking the same member to
// /dev/null, in the same run: the probe reads the stream only as far as the
// file, so it must take a small part of the peer's time.
//
//   bench_iso_stream_probe [FOLDER]
//
// The image is written by the tests' ISO writer (a hole but for its first
// sectors) into a fresh folder under FOLDER (default: TMPDIR or /tmp) and
// packed by GNU tar and xz -1; the folder is deleted at the end. Each side runs
// once before timing, then the two alternate; the medians count.

#include "orvex/archive/archive_reader.h"
#include "orvex/finder/private/iso_stream_probe.h"
#include "orvex/finder/private/walk.h"

#include "bench/support/bench_support.h"
#include "tests/support/iso_writer.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 5;
constexpr std::uint64_t kImageBytes = std::uint64_t{1} << 30;
constexpr std::uint32_t kSector = kv3test::IsoImage::kSectorBytes;
constexpr std::uint32_t kSetupBytes = 200000;

std::string setup_bytes()
{
    std::string bytes(kSetupBytes, '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// Sector 16 the descriptor, 18 the root, SETUP.EXE from sector 20, and
// DATA.BIN, zeros to the end of the image.
kv3test::IsoImage bench_image()
{
    kv3test::IsoImage image;
    image.descriptor(18, kSector, "BENCH");
    const std::uint32_t data_first = 20 + (kSetupBytes + kSector - 1) / kSector;
    image.directory(18, {kv3test::iso_self(18, kSector), kv3test::iso_parent(18, kSector),
                         {"DATA.BIN;1", data_first, static_cast<std::uint32_t>(kImageBytes - data_first * kSector)},
                         {"SETUP.EXE;1", 20, kSetupBytes}});
    image.put_sector(20, setup_bytes());
    return image;
}

// Opens the archive, goes to its one member and probes it as the finder
// does, through a watched stream; false unless SETUP.EXE came whole.
bool probe_member(const std::string& archive_path, const orvex::FileProbes& probes, const std::string& expected)
{
    orvex::ArchiveReader archive;
    orvex::ArchiveReader::Entry entry;
    if (!archive.open_file(archive_path) || !archive.next(entry)) {
        std::fprintf(stderr, "%s: %s\n", archive_path.c_str(), archive.error.c_str());
        return false;
    }
    orvex::Walk walk;
    walk.probes = &probes;
    walk.archive = &archive;
    walk.total = fs::file_size(archive_path);
    walk.progress = [](double, const std::string&) { return true; };
    const orvex::StreamDisc disc =
        orvex::probe_iso_stream(walk.watched(archive.entry_stream(), entry.name), {&probes.probes[0]});
    if (!disc.iso || disc.probe == nullptr || std::string(disc.bytes.begin(), disc.bytes.end()) != expected) {
        std::fprintf(stderr, "%s: the probe did not read SETUP.EXE\n", archive_path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path work = bench::work_folder(argc, argv, "iso-stream-probe");
    if (work.empty()) {
        return 1;
    }
    const std::string archive = (work / "disc.tar.xz").string();
    const std::string expected = setup_bytes();
    orvex::FileProbes probes;
    probes.probes.push_back({1, "setup.exe", kSetupBytes, {}});
    int status = 1;
    if (!bench_image().write(work / "disc.iso", kImageBytes) ||
        !bench::run_silently({"tar", "-I", "xz -1", "-cf", archive, "disc.iso"}, work.string())) {
        std::fprintf(stderr, "cannot make %s\n", archive.c_str());
    } else {
        fs::remove(work / "disc.iso");
        const auto peer = [&] { return bench::run_silently({"bsdtar", "-xOf", archive}, work.string()); };
        const auto ours = [&] { return probe_member(archive, probes, expected); };
        if (peer() && ours()) {
            const bench::Medians medians = bench::interleaved(kRounds, peer, ours);
            if (medians.ok) {
                std::printf("1 GiB member of a %.0f KB tar.xz\n", fs::file_size(archive) / 1e3);
                std::printf("bsdtar -xOf to /dev/null: %.3f s\n", medians.peer);
                std::printf("stream probe: %.4f s (%.4f of bsdtar's time)\n", medians.ours, medians.ours / medians.peer);
                std::printf("iso stream probe: %.2f x bsdtar\n", medians.ours / medians.peer);
                status = 0;
            }
        }
    }
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return status;
}
