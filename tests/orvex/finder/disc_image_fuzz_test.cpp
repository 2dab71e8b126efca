// The disc image reader on every prefix and on single-byte changes of a
// small image's descriptor and directory sectors, each opened and every
// listed file read: no crash, no undefined behaviour (this runs under ASan
// and UBSan in the sanitizer build), quick on each input, and only its own
// messages.
#include "orvex/finder/disc_image.h"

#include "tests/orvex/finder/disc_test_support.h"
#include "tests/support/folder_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

class DiscImageFuzzed : public test_support::FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        image = path("fuzzed.iso");
        ASSERT_TRUE(disc.write(image));
        fd = ::open(image.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        orvex::DiscImage original;
        std::string error;
        ASSERT_TRUE(orvex::open_source(original, image, error)) << error;
        for (const orvex::DiscFile& file : original.files) {
            known[std::tie(file.name, file.size, file.first_sector)] = test_support::file_bytes(original, file);
        }
        ASSERT_EQ(known.size(), 3u);
    }

    void TearDown() override
    {
        ::close(fd);
        FolderTest::TearDown();
    }

    // Opens the image as it now is and reads every file it lists; the test
    // fails on anything the reader does not promise. True when it opened.
    bool check(const std::string& what, bool data_intact)
    {
        const auto started = std::chrono::steady_clock::now();
        orvex::DiscImage opened;
        std::string error;
        const bool ok = orvex::open_source(opened, image, error);
        if (!ok) {
            EXPECT_TRUE(error == image + ": a damaged directory" ||
                        error == image + ": no ISO 9660 file system (not a data disc image?)")
                << what << ": " << error;
        }
        for (const orvex::DiscFile& file : opened.files) {
            // A file's size is whatever the record says: a large one is read
            // at its two ends only.
            std::string bytes(std::min<std::uint64_t>(file.size, 1 << 20), '\0');
            if (file.size <= bytes.size()) {
                const bool read = opened.read_file(file, 0, file.size, bytes.data());
                const auto same = known.find(std::tie(file.name, file.size, file.first_sector));
                if (read && data_intact && same != known.end()) {
                    EXPECT_EQ(bytes, same->second) << what << ": " << file.name;
                }
            } else {
                opened.read_file(file, 0, 4096, bytes.data());
                opened.read_file(file, file.size - 4096, 4096, bytes.data());
            }
        }
        // Against a read that runs away, not a slow machine: an input takes
        // milliseconds.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << what;
        return ok;
    }

    const kv3test::IsoImage disc = test_support::small_disc();
    std::string image;
    int fd = -1;
    std::map<std::tuple<std::string, std::uint64_t, std::uint64_t>, std::string> known;
};

// Bytes that steer a directory walk somewhere new: lengths, flags, name
// ends, dots and the ends of a byte's range.
const unsigned char tokens[] = {0x00, 0x01, 0x02, 0x21, 0x22, 0x23, 0x2E, 0x3B, 0x7F, 0x80, 0xFF};

TEST_F(DiscImageFuzzed, SingleByteChangesOfTheDescriptorAndDirectories)
{
    std::mt19937 random(20250311);
    int opened = 0;
    int inputs = 0;
    for (const std::uint32_t sector : {16u, 18u, 19u}) {
        for (std::size_t at = sector * 2048; at < (sector + 1) * 2048; ++at) {
            const char was = disc.bytes()[at];
            for (int i = 0; i < 3; ++i) {
                const unsigned char now = i == 0 ? static_cast<unsigned char>(random() % 256)
                                                 : tokens[random() % sizeof tokens];
                ASSERT_EQ(::pwrite(fd, &now, 1, static_cast<off_t>(at)), 1);
                opened += check("byte " + std::to_string(at) + " = " + std::to_string(now), true) ? 1 : 0;
                ++inputs;
            }
            ASSERT_EQ(::pwrite(fd, &was, 1, static_cast<off_t>(at)), 1);
        }
    }
    // Most changes hit bytes the reader does not look at; the checks above
    // must have had listings to look at.
    EXPECT_GT(opened, inputs / 2);
    EXPECT_LT(opened, inputs);
}

TEST_F(DiscImageFuzzed, EveryPrefixEndingInTheDescriptorOrDirectories)
{
    int opened = 0;
    for (std::size_t size = 20 * 2048; size >= 16 * 2048; --size) {
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
        opened += check("the first " + std::to_string(size) + " bytes", false) ? 1 : 0;
    }
    // Cut inside the directory DATA, the walk fails; cut after it, the files'
    // data are gone but the listing stands.
    EXPECT_EQ(opened, 1);
}

} // namespace
