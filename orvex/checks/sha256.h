#ifndef ORVEX_CHECKS_SHA256_H
#define ORVEX_CHECKS_SHA256_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace orvex {

// Running SHA-256 (FIPS 180-4). Feed bytes with update() as often as needed,
// then take the digest once with hex(): it pads inside the object, so the
// object is spent afterwards. Copyable; uses no heap.
class Sha256 {
public:
    void update(const void* data, std::size_t size);

    // The digest of everything fed, as 64 lowercase hexadecimal digits.
    std::string hex();

private:
    void compress(const unsigned char* block);

    std::uint32_t state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    unsigned char buffer[64] = {};
    std::uint64_t buffered = 0;
    std::uint64_t total = 0;
};

// The SHA-256 of a byte string, as 64 lowercase hexadecimal digits.
std::string sha256_hex(const void* data, std::size_t size);

// The SHA-256 of a regular file's whole content, read in 1 MiB pieces, as
// 64 lowercase hexadecimal digits; an empty string when the file cannot be
// read (absent, no permission, a read error) or is no regular file. Nothing
// waits on what stands under the name instead: a FIFO is opened without
// blocking and refused, as are a device (a link to /dev/zero would never
// end) and a folder. An empty file gives the digest of the empty message.
std::string sha256_file(const std::string& path);

// The same, asking `go_on` after each whole piece whether to read the next:
// false stops the hash, which then gives an empty string with `*stopped`
// set (when not null), so that a large file can be given up within one
// piece instead of at its end.
std::string sha256_file(const std::string& path, const std::function<bool()>& go_on, bool* stopped);

// MD5 (RFC 1321) of a byte string, written as 16 raw bytes.
void md5(const void* data, std::size_t size, unsigned char out[16]);

} // namespace orvex

#endif
