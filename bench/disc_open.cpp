// Opens a 4 GiB disc image (a hole but for its directories) and a 10 MB one
// with the same tree of 101 directories and 1,600 files, in the same run:
// opening reads the directories only, so the size of the files behind them
// must not count. The 10 MB image is the peer.
//
//   bench_disc_open [FOLDER]
//
// The images are written by the tests' ISO writer into a fresh folder under
// FOLDER (default: TMPDIR or /tmp), deleted at the end. Each side opens its
// image once before timing, then the two alternate; the medians count.

#include "orvex/finder/disc_image.h"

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

constexpr int kRounds = 201;
constexpr int kOpensPerRun = 5;
constexpr std::uint32_t kFolders = 20;
constexpr std::uint32_t kSubfolders = 4;
constexpr std::uint32_t kFilesPerSubfolder = 20;
constexpr std::uint32_t kFiles = kFolders * kSubfolders * kFilesPerSubfolder;
constexpr std::uint32_t kSector = kv3test::IsoImage::kSectorBytes;
// The root, the folders and their subfolders take a sector each.
constexpr std::uint32_t kRoot = 18;
constexpr std::uint32_t kFirstData = kRoot + 1 + kFolders + kFolders * kSubfolders;

std::string numbered(const char* stem, std::uint32_t number, int digits)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s%0*u", stem, digits, number);
    return text;
}

// The tree with every file `file_size` bytes long, laid out after the
// directories. Without `with_data` the files' sectors are left out: the
// image is to end at `*image_size` with a hole.
kv3test::IsoImage tree_image(std::uint32_t file_size, bool with_data, std::uint64_t* image_size)
{
    using kv3test::iso_parent;
    using kv3test::iso_self;
    kv3test::IsoImage image;
    image.descriptor(kRoot, kSector, "BENCH");
    const std::uint64_t file_sectors = (file_size + kSector - 1) / kSector;
    std::vector<kv3test::IsoRecord> top = {iso_self(kRoot, kSector), iso_parent(kRoot, kSector)};
    std::uint32_t next_directory = kRoot + 1;
    std::uint32_t file = 0;
    std::string data;
    for (std::uint32_t folder = 0; folder < kFolders; ++folder) {
        const std::uint32_t folder_sector = next_directory++;
        top.push_back({numbered("DIR", folder, 2), folder_sector, kSector, true});
        std::vector<kv3test::IsoRecord> middle = {iso_self(folder_sector, kSector), iso_parent(kRoot, kSector)};
        for (std::uint32_t sub = 0; sub < kSubfolders; ++sub) {
            const std::uint32_t sub_sector = next_directory++;
            middle.push_back({numbered("SUB", sub, 1), sub_sector, kSector, true});
            std::vector<kv3test::IsoRecord> files = {iso_self(sub_sector, kSector),
                                                     iso_parent(folder_sector, kSector)};
            for (std::uint32_t i = 0; i < kFilesPerSubfolder; ++i, ++file) {
                const auto extent = static_cast<std::uint32_t>(kFirstData + file * file_sectors);
                files.push_back({numbered("FILE", file, 4) + ".DAT;1", extent, file_size});
                if (with_data) {
                    data.assign(file_size, static_cast<char>('a' + file % 26));
                    image.put_sector(extent, data);
                }
            }
            image.directory(sub_sector, files);
        }
        image.directory(folder_sector, middle);
    }
    image.directory(kRoot, top);
    *image_size = (kFirstData + kFiles * file_sectors) * kSector;
    return image;
}

// Opens the image `times` times; false when an open fails or lists another
// number of files.
bool open_image(const std::string& path, int times)
{
    for (int i = 0; i < times; ++i) {
        orvex::DiscImage image;
        std::string error;
        if (!orvex::open_source(image, path, error) || image.files.size() != kFiles) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.empty() ? "another listing" : error.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path work = bench::work_folder(argc, argv, "disc-open");
    if (work.empty()) {
        return 1;
    }
    const std::string small = (work / "small.iso").string();
    const std::string large = (work / "large.iso").string();
    std::uint64_t small_size = 0;
    std::uint64_t large_size = 0;
    // 1,600 files of three sectors fill 10 MB; of 1,310 sectors, 4 GiB.
    const bool made = tree_image(6000, true, &small_size).write(small, small_size) &&
                      tree_image(1310 * kSector, false, &large_size).write(large, large_size);
    int status = 1;
    if (!made) {
        std::fprintf(stderr, "cannot write the images in %s\n", work.c_str());
    } else if (open_image(small, 1) && open_image(large, 1)) {
        std::printf("images: %.1f MB and %.2f GiB, %u files in %u directories each\n", small_size / 1e6,
                    large_size / double(1ull << 30), kFiles, kFirstData - kRoot);
        const bench::Medians medians = bench::interleaved(
            kRounds, [&] { return open_image(small, kOpensPerRun); }, [&] { return open_image(large, kOpensPerRun); });
        if (medians.ok) {
            std::printf("10 MB image: %.3f ms per open\n", medians.peer * 1000 / kOpensPerRun);
            std::printf("4 GiB image: %.3f ms per open\n", medians.ours * 1000 / kOpensPerRun);
            std::printf("disc open: %.2f x 10 MB image\n", medians.ours / medians.peer);
            status = 0;
        }
    }
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return status;
}
