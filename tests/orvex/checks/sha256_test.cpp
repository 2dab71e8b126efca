#include "orvex/checks/sha256.h"
#include "orvex/checks/sha256_blocks.h"

#include "tests/support/hex_text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

enum class Path { Automatic, Portable };

std::string path_name(const testing::TestParamInfo<Path>& info)
{
    return info.param == Path::Automatic ? "Automatic" : "Portable";
}

void PrintTo(Path path, std::ostream* out)
{
    *out << (path == Path::Automatic ? "automatic" : "portable");
}

// Every test runs once on the path the CPU picks (the SHA extensions where
// present) and once forced onto the portable rounds.
class Sha256Paths : public testing::TestWithParam<Path> {
protected:
    void SetUp() override { orvex::detail::sha256_force_portable(GetParam() == Path::Portable); }
    void TearDown() override { orvex::detail::sha256_force_portable(false); }
};

INSTANTIATE_TEST_SUITE_P(Both, Sha256Paths, testing::Values(Path::Automatic, Path::Portable),
                         path_name);

// libsodium's SHA-256 is the independent reference.
std::string reference_hex(const unsigned char* data, std::size_t size)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, data, size);
    return kv3test::to_hex(digest, sizeof digest);
}

std::vector<unsigned char> random_bytes(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::vector<unsigned char> bytes(size);
    for (auto& byte : bytes) {
        byte = static_cast<unsigned char>(generator());
    }
    return bytes;
}

TEST_P(Sha256Paths, StandardExamples)
{
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmno"
         "pqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.substr(0, 20));
        EXPECT_EQ(orvex::sha256_hex(c.message.data(), c.message.size()), c.digest);
    }
}

TEST_P(Sha256Paths, SplitFeedingGivesTheSameDigest)
{
    const std::vector<unsigned char> data = random_bytes(300, 1);
    const std::string whole = reference_hex(data.data(), data.size());
    // Piece sizes fed in turn; the last piece takes what is left.
    const std::vector<std::vector<std::size_t>> splits = {
        {1},           // one byte at a time
        {63, 1},       // fills the buffer exactly
        {64, 64},      // whole blocks straight from the input
        {0, 5, 0, 70}, // empty updates in between
        {55, 9, 128},
        {300},
    };
    for (const auto& pieces : splits) {
        orvex::Sha256 hash;
        std::size_t at = 0;
        for (std::size_t i = 0; at < data.size(); ++i) {
            std::size_t take = std::min(pieces[i % pieces.size()], data.size() - at);
            hash.update(data.data() + at, take);
            at += take;
        }
        EXPECT_EQ(hash.hex(), whole) << "first piece " << pieces[0];
    }
}

// A copy of a running hash finishes independently, so walking one object
// through the data gives the digest of every prefix: every length of the
// first blocks and every length of the blocks around 1 MiB, each padded on
// its own. Between the two the hash is fed whole blocks at once: a length
// there pads like a length of the same remainder in the first blocks, and
// walking the whole mebibyte a byte at a time took seconds under the
// sanitizers.
TEST_P(Sha256Paths, EveryLengthUpToPastOneMebibyteMatchesTheReference)
{
    const std::size_t mib = 1024 * 1024;
    const std::size_t longest = mib + 4 * 64 + 7;
    const std::size_t jump_from = 16 * 64;
    const std::size_t jump_to = mib - 16 * 64;
    const std::vector<unsigned char> data = random_bytes(longest, 2);

    orvex::Sha256 ours;
    crypto_hash_sha256_state theirs;
    crypto_hash_sha256_init(&theirs);
    std::size_t mismatches = 0;
    std::size_t checked = 0;
    for (std::size_t length = 0;; ++length) {
        orvex::Sha256 ours_copy = ours;
        crypto_hash_sha256_state theirs_copy = theirs;
        unsigned char digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256_final(&theirs_copy, digest);
        ++checked;
        if (ours_copy.hex() != kv3test::to_hex(digest, sizeof digest) && ++mismatches < 5) {
            ADD_FAILURE() << "length " << length;
        }
        if (length == longest) {
            break;
        }
        const std::size_t step = length == jump_from ? jump_to - jump_from : 1;
        ours.update(data.data() + length, step);
        crypto_hash_sha256_update(&theirs, data.data() + length, step);
        length += step - 1;
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(checked, jump_from + 1 + longest - jump_to + 1) << "every length of both ends";
}

TEST_P(Sha256Paths, OneCallHashesMatchTheReferenceAroundBlockAndPieceEdges)
{
    const std::vector<unsigned char> data = random_bytes(1024 * 1024 + 1024, 3);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 1024; ++n) {
        lengths.push_back(n);
    }
    const std::size_t mib = 1024 * 1024;
    for (std::size_t n : {mib - 65, mib - 64, mib - 9, mib - 8, mib - 1, mib, mib + 1, mib + 55,
                          mib + 56, mib + 63, mib + 64, mib + 1024}) {
        lengths.push_back(n);
    }
    for (std::size_t n : lengths) {
        ASSERT_EQ(orvex::sha256_hex(data.data(), n), reference_hex(data.data(), n)) << "length " << n;
    }
}

// The rounds the process picks by itself agree with the portable ones; where
// the CPU has the SHA extensions, so do those called directly. Without them
// the picked rounds must be the portable ones, so the test still runs.
TEST(Sha256Blocks, BothCompressionPathsAgree)
{
    orvex::detail::sha256_force_portable(false);
    const bool fast_path = orvex::detail::sha256_fast_path_available();
    const std::vector<unsigned char> data = random_bytes(64 * 1000, 4);
    for (std::size_t blocks : {std::size_t{1}, std::size_t{2}, std::size_t{17}, std::size_t{1000}}) {
        std::uint32_t picked[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        std::uint32_t portable[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        orvex::detail::sha256_blocks(picked, data.data(), blocks);
        orvex::detail::sha256_blocks_portable(portable, data.data(), blocks);
        EXPECT_TRUE(std::equal(picked, picked + 8, portable)) << blocks << " blocks";
        if (fast_path) {
            std::uint32_t fast[8] = {1, 2, 3, 4, 5, 6, 7, 8};
            orvex::detail::sha256_blocks_sha_ni(fast, data.data(), blocks);
            EXPECT_TRUE(std::equal(fast, fast + 8, portable)) << blocks << " blocks";
        }
    }
}

class Sha256File : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp.path().empty());
        folder = temp.path();
        // Readable by the unprivileged user of the permission test.
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    }
    fs::path write_file(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        fs::path path = folder / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    kv3test::TempFolder temp;
    fs::path folder;
};

TEST_F(Sha256File, HashesLikeTheSameBytesInMemory)
{
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{1024 * 1024},
                             std::size_t{1024 * 1024 + 1}, std::size_t{3 * 1024 * 1024 + 65}}) {
        const std::vector<unsigned char> bytes = random_bytes(size, static_cast<unsigned>(size));
        fs::path path = write_file("file-" + std::to_string(size), bytes);
        EXPECT_EQ(orvex::sha256_file(path.string()), reference_hex(bytes.data(), bytes.size()))
            << size << " bytes";
    }
}

TEST_F(Sha256File, UnreadablePlacesGiveAnEmptyText)
{
    EXPECT_EQ(orvex::sha256_file((folder / "missing").string()), "");
    EXPECT_EQ(orvex::sha256_file(folder.string()), "");
    EXPECT_EQ(orvex::sha256_file(""), "");
}

// What stands under a file's name instead of a file is neither waited on nor
// read: a FIFO would wait for a writer for ever, /dev/zero never ends.
TEST_F(Sha256File, NoRegularFileIsWaitedOnOrRead)
{
    const fs::path fifo = folder / "pipe.pak";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, folder / "link-to-pipe.pak");
    fs::create_symlink("/dev/zero", folder / "zero.pak");
    for (const char* name : {"pipe.pak", "link-to-pipe.pak", "zero.pak"}) {
        SCOPED_TRACE(name);
        const kv3test::Watchdog watchdog(std::chrono::seconds(5), [&fifo] { kv3test::release_fifo(fifo); });
        bool stopped = true;
        EXPECT_EQ(orvex::sha256_file((folder / name).string(), [] { return true; }, &stopped), "");
        EXPECT_FALSE(stopped);
        EXPECT_FALSE(watchdog.fired()) << "waited on it";
    }
}

// A stop is answered between two pieces of a file, not at its end; a file
// within one piece is hashed without a question.
TEST_F(Sha256File, AStopEndsTheHashBetweenPieces)
{
    const std::size_t piece = 1024 * 1024;
    struct Case {
        std::size_t size;
        int answers_yes;  // then no
        int asked;        // how often go_on is asked
        bool stopped;
    };
    const Case cases[] = {
        {piece - 1, 0, 0, false},
        {piece, 0, 1, true},
        {3 * piece + 7, 0, 1, true},
        {3 * piece + 7, 2, 3, true},
        {3 * piece + 7, 3, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, " + std::to_string(c.answers_yes) + " yes");
        const std::vector<unsigned char> bytes = random_bytes(c.size, 7);
        const fs::path path = write_file("file", bytes);
        int asked = 0;
        bool stopped = !c.stopped;
        const std::string digest = orvex::sha256_file(
            path.string(), [&] { return ++asked <= c.answers_yes; }, &stopped);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(stopped, c.stopped);
        EXPECT_EQ(digest, c.stopped ? "" : reference_hex(bytes.data(), bytes.size()));
    }
}

// Root reads any file, so the read is made by "nobody" in a child process.
TEST_F(Sha256File, FileWithoutReadPermissionGivesAnEmptyText)
{
    fs::path path = write_file("secret", {'x', 'y'});
    fs::permissions(path, fs::perms::owner_write);
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);

    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipe_ends[0]);
        if (getuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)) {
            _exit(3);
        }
        std::string digest = orvex::sha256_file(path.string());
        std::string answer = "[" + digest + "]";
        _exit(::write(pipe_ends[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size()) ? 0 : 4);
    }
    close(pipe_ends[1]);
    char answer[128] = {};
    ssize_t got = read(pipe_ends[0], answer, sizeof answer - 1);
    close(pipe_ends[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    EXPECT_EQ(std::string(answer, got > 0 ? static_cast<std::size_t>(got) : 0), "[]");
}

TEST(Md5, StandardExamples)
{
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        unsigned char out[16] = {};
        orvex::md5(c.message.data(), c.message.size(), out);
        char text[33] = {};
        for (int i = 0; i < 16; ++i) {
            std::snprintf(text + 2 * i, 3, "%02x", out[i]);
        }
        EXPECT_STREQ(text, c.digest) << c.message;
    }
}

} // namespace
