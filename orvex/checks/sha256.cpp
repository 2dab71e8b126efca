/*
 * Computes SHA-256 incrementally and over files. Sha256::update keeps up to 63 bytes in `buffer`
 * and sends whole blocks straight to detail::sha256_blocks; hex() pads, finishes and formats the
 * digest. sha256_file feeds a file through a Sha256 in 1 MiB pieces and can stop between pieces
 * when `go_on` says so.
 */
#include "orvex/checks/sha256.h"

#include "orvex/files/io/fd_io.h"
#include "orvex/files/io/file_handle.h"
#include "orvex/files/io/regular_file.h"
#include "orvex/checks/hex.h"
#include "orvex/checks/sha256_blocks.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace orvex {

namespace {

constexpr std::size_t file_piece_bytes = 1024 * 1024;

void write_hex_word(std::uint32_t word, char* out)
{
    for (int i = 0; i < 8; ++i) {
        // Writes the most significant nibble first, so each word becomes 8 digits in big-endian
        // order.
        out[i] = lower_hex_digit(static_cast<int>((word >> (28 - 4 * i)) & 0xf));
    }
}

} // namespace

void Sha256::compress(const unsigned char* block)
{
    detail::sha256_blocks(state, block, 1);
}

void Sha256::update(const void* data, std::size_t size)
{
    const auto* in = static_cast<const unsigned char*>(data);
    total += size;
    // A partial block is topped up first; if this call's bytes still do not fill it, they only
    // wait in `buffer`.
    if (buffered != 0) {
        std::size_t take = 64 - buffered;
        if (take > size) {
            take = size;
        }
        std::memcpy(buffer + buffered, in, take);
        buffered += take;
        in += take;
        size -= take;
        if (buffered < 64) {
            return;
        }
        compress(buffer);
        buffered = 0;
    }
    // Whole blocks go straight from the caller's memory, in one call so the
    // fast path keeps its state in registers across them.
    std::size_t blocks = size / 64;
    if (blocks != 0) {
        detail::sha256_blocks(state, in, blocks);
        in += blocks * 64;
        size -= blocks * 64;
    }
    if (size != 0) {
        std::memcpy(buffer, in, size);
    }
    // Leaves 0 to 63 bytes waiting, which hex() takes up.
    buffered = size;
}

std::string Sha256::hex()
{
    unsigned char pad[128] = {};
    std::memcpy(pad, buffer, buffered);
    pad[buffered] = 0x80;
    // With 55 bytes waiting, the marker ends at byte 56 and the length fills 56 to 63, one block;
    // 56 or more need two.
    std::size_t blocks = buffered <= 55 ? 1 : 2;
    std::uint64_t bits = total * 8;
    unsigned char* length = pad + blocks * 64 - 8;
    for (int i = 0; i < 8; ++i) {
        // The bit length is stored big-endian, unlike md5's.
        length[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    }
    // Changes `state` in place, so a second hex() call would not give the same digest.
    detail::sha256_blocks(state, pad, blocks);

    std::string text(64, '0');
    for (int i = 0; i < 8; ++i) {
        write_hex_word(state[i], text.data() + 8 * i);
    }
    return text;
}

std::string sha256_hex(const void* data, std::size_t size)
{
    Sha256 hash;
    hash.update(data, size);
    return hash.hex();
}

std::string sha256_file(const std::string& path)
{
    return sha256_file(path, {}, nullptr);
}

std::string sha256_file(const std::string& path, const std::function<bool()>& go_on, bool* stopped)
{
    // Cleared first so a caller sees true only for a stop in this call.
    if (stopped != nullptr) {
        *stopped = false;
    }
    const FileHandle file(open_regular_file(path));
    // A name that cannot be opened gives the empty string, the same as a read error.
    if (!file.is_open()) {
        return {};
    }
    std::unique_ptr<unsigned char[]> piece(new unsigned char[file_piece_bytes]);
    Sha256 hash;
    for (;;) {
        const ssize_t got = read_retrying(file.get(), piece.get(), file_piece_bytes);
        if (got < 0) {
            // A read error discards the partial hash.
            return {};
        }
        if (got == 0) {
            break;
        }
        hash.update(piece.get(), static_cast<std::size_t>(got));
        // Only after a whole piece: a file that ends within its first piece
        // is done without a question.
        if (static_cast<std::size_t>(got) == file_piece_bytes && go_on && !go_on()) {
            if (stopped != nullptr) {
                *stopped = true;
            }
            return {};
        }
    }
    return hash.hex();
}

} // namespace orvex
