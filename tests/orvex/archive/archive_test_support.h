// Walking an archive reader to the end, and byte streams over texts and
// files, for the tests of the reader and the sector adapters.
#ifndef TESTS_ORVEX_ARCHIVE_ARCHIVE_TEST_SUPPORT_H
#define TESTS_ORVEX_ARCHIVE_ARCHIVE_TEST_SUPPORT_H

#include "orvex/archive/archive_reader.h"
#include "orvex/archive/byte_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

// What a reader gave for one entry, its bytes included.
struct GotEntry {
    orvex::ArchiveReader::Entry entry;
    std::string data;
};

struct Walk {
    std::vector<GotEntry> entries;
    // A read gave -1 (the walk stopped there) or next() gave false with an
    // error.
    bool read_failed = false;
    bool next_failed = false;
};

// Reads every entry and all its bytes in reads of `piece` bytes, until
// next() gives false or a read fails.
inline Walk walk(orvex::ArchiveReader& reader, std::size_t piece = 4096)
{
    Walk walk;
    std::vector<unsigned char> buffer(piece);
    orvex::ArchiveReader::Entry entry;
    while (reader.next(entry)) {
        GotEntry got{entry, {}};
        for (;;) {
            const std::int64_t n = reader.read(buffer.data(), buffer.size());
            if (n < 0) {
                walk.read_failed = true;
                walk.entries.push_back(got);
                return walk;
            }
            if (n == 0) {
                break;
            }
            got.data.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n));
        }
        walk.entries.push_back(got);
    }
    walk.next_failed = !reader.error.empty();
    return walk;
}

// The regular files of a walk by name, a leading "./" taken off.
inline std::map<std::string, std::string> files_of(const Walk& walk)
{
    std::map<std::string, std::string> files;
    for (const GotEntry& got : walk.entries) {
        if (!got.entry.folder && !got.entry.odd) {
            std::string name = got.entry.name;
            if (name.starts_with("./")) {
                name.erase(0, 2);
            }
            files[name] = got.data;
        }
    }
    return files;
}

// A stream over `bytes`, giving at most `piece` bytes a call; once
// `fail_after` bytes are served (no failure when it is negative), every call
// fails, or with `fail_once` only the first, and the rest then follows.
inline orvex::ByteReader text_stream(std::string bytes, std::size_t piece = 1 << 20, long fail_after = -1,
                                     bool fail_once = false)
{
    auto text = std::make_shared<std::string>(std::move(bytes));
    auto pos = std::make_shared<std::size_t>(0);
    auto failed = std::make_shared<bool>(false);
    return [text, pos, failed, piece, fail_after, fail_once](unsigned char* destination, unsigned long count) -> long {
        std::size_t end = text->size();
        if (fail_after >= 0 && !(fail_once && *failed)) {
            if (*pos >= static_cast<std::size_t>(fail_after)) {
                *failed = true;
                return -1;
            }
            end = std::min(end, static_cast<std::size_t>(fail_after));
        }
        const std::size_t take = std::min({static_cast<std::size_t>(count), piece, end - *pos});
        std::copy_n(text->data() + *pos, take, destination);
        *pos += take;
        return static_cast<long>(take);
    };
}

// A stream over a file's bytes, or one that fails when it cannot be opened.
inline orvex::ByteReader file_stream(const std::filesystem::path& path)
{
    std::shared_ptr<std::FILE> file(std::fopen(path.c_str(), "rb"), [](std::FILE* f) {
        if (f != nullptr) {
            std::fclose(f);
        }
    });
    return [file](unsigned char* destination, unsigned long count) -> long {
        if (!file) {
            return -1;
        }
        const std::size_t got = std::fread(destination, 1, count, file.get());
        return got == 0 && std::ferror(file.get()) != 0 ? -1 : static_cast<long>(got);
    };
}

// Bytes that do not repeat and do not compress, the same for the same seed.
inline std::string noise(std::size_t size, std::uint32_t seed)
{
    std::string bytes(size, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (char& c : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

}  // namespace test_support

#endif  // TESTS_ORVEX_ARCHIVE_ARCHIVE_TEST_SUPPORT_H
