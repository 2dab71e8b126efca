/*
 * Lays out ISO 9660 structures byte by byte in an in-memory image: directory records with a freely
 * set length byte, a primary volume descriptor with its terminator, and directories packed into
 * sectors. Multi-byte numbers go in both byte orders, as the format stores them. IsoImage grows
 * its buffer in whole sectors as put writes past the end, and write saves the buffer, optionally
 * lengthening the file to a larger size.
 */
#include "tests/support/iso_writer.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace kv3test {

namespace {

// A 32-bit number in both byte orders, little-endian first.
std::string both_orders_32(std::uint32_t value)
{
    // Little-endian in bytes 0-3, big-endian in 4-7: 0x12345678 gives 78 56 34 12 12 34 56 78.
    std::string bytes(8, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>(value >> (8 * i));
        bytes[7 - i] = static_cast<char>(value >> (8 * i));
    }
    return bytes;
}

std::string both_orders_16(std::uint16_t value)
{
    const char low = static_cast<char>(value & 0xFF);
    const char high = static_cast<char>(value >> 8);
    // Little-endian, then big-endian: 2048 (0x0800) gives 00 08 08 00.
    return {low, high, high, low};
}

} // namespace

IsoRecord iso_self(std::uint32_t extent, std::uint32_t length)
{
    // Identifier byte 0x00 marks a directory's own entry; the directory flag is set.
    return {std::string(1, '\0'), extent, length, true};
}

IsoRecord iso_parent(std::uint32_t extent, std::uint32_t length)
{
    return {std::string(1, '\1'), extent, length, true};
}

std::string iso_record_bytes(const IsoRecord& record)
{
    // A record's length is one byte.
    const std::size_t name_length = std::min<std::size_t>(record.name.size(), 255 - 33);
    // The fixed part is 33 bytes: length byte at 0, extent at 2, data length at 10, date at 18,
    // flags at 25, volume sequence number at 28, name length at 32.
    std::string bytes(33, '\0');
    bytes.replace(2, 8, both_orders_32(record.extent));
    bytes.replace(10, 8, both_orders_32(record.length));
    // 2000-01-01 00:00:00 UTC.
    bytes.replace(18, 7, std::string{100, 1, 1, 0, 0, 0, 0});
    bytes[25] = record.directory ? 0x02 : 0x00;
    bytes.replace(28, 4, both_orders_16(1));
    bytes[32] = static_cast<char>(name_length);
    bytes += record.name.substr(0, name_length);
    // Pads to an even length: 33 plus "DATA" is 37, which becomes 38. The 222-byte name cap keeps
    // the total at 255 at most, and at 255 no pad byte is added.
    if (bytes.size() % 2 != 0 && bytes.size() < 255) {
        bytes += '\0';
    }
    // A set size cuts or zero-fills the record to exactly that many bytes, whatever the name
    // length byte says.
    if (record.size != 0) {
        bytes.resize(static_cast<std::size_t>(record.size), '\0');
    }
    if (!bytes.empty()) {
        // The length byte is written last, after any resize, so it holds either the forced size or
        // the final size.
        bytes[0] = static_cast<char>(record.size != 0 ? record.size : static_cast<int>(bytes.size()));
    }
    return bytes;
}

void IsoImage::descriptor(std::uint32_t root_extent, std::uint32_t root_length, const std::string& label)
{
    // Sector 16 is where the descriptor set starts: type 1 (primary), "CD001", version 1.
    std::string primary(kSectorBytes, '\0');
    primary[0] = 1;
    primary.replace(1, 5, "CD001");
    primary[6] = 1;
    primary.replace(8, 32, std::string(32, ' '));
    std::string padded = label.substr(0, 32);
    padded.resize(32, ' ');
    primary.replace(40, 32, padded);
    // Volume set size, volume sequence number and logical block size, each in both byte orders.
    primary.replace(120, 4, both_orders_16(1));
    primary.replace(124, 4, both_orders_16(1));
    primary.replace(128, 4, both_orders_16(kSectorBytes));
    const std::string root = iso_record_bytes(iso_self(root_extent, root_length));
    // The root record here is 34 bytes: 33 plus a one-byte name, already even.
    primary.replace(156, root.size(), root);
    primary[881] = 1;
    put_sector(16, primary);

    std::string terminator(kSectorBytes, '\0');
    terminator[0] = static_cast<char>(0xFF);
    terminator.replace(1, 5, "CD001");
    terminator[6] = 1;
    put_sector(17, terminator);
}

std::uint32_t IsoImage::directory(std::uint32_t extent, const std::vector<IsoRecord>& records)
{
    std::string data;
    for (const IsoRecord& record : records) {
        const std::string bytes = iso_record_bytes(record);
        // used is how far into the current sector the data runs. With used at 2040, a 38-byte
        // record first gets 8 zero bytes, so it starts the next sector.
        const std::size_t used = data.size() % kSectorBytes;
        if (used != 0 && used + bytes.size() > kSectorBytes) {
            data.resize(data.size() + kSectorBytes - used, '\0');
        }
        data += bytes;
    }
    // At least one sector is written, so an empty list still writes 2048 zero bytes and returns
    // 2048.
    const std::size_t sectors = std::max<std::size_t>(1, (data.size() + kSectorBytes - 1) / kSectorBytes);
    data.resize(sectors * kSectorBytes, '\0');
    put_sector(extent, data);
    return static_cast<std::uint32_t>(data.size());
}

void IsoImage::put(std::uint64_t at, const std::string& bytes)
{
    const std::uint64_t end = at + bytes.size();
    if (end > image.size()) {
        // Rounds the new size up to whole sectors: writing 10 bytes at 2045 grows the image to
        // 4096.
        image.resize((end + kSectorBytes - 1) / kSectorBytes * kSectorBytes, '\0');
    }
    image.replace(at, bytes.size(), bytes);
}

bool IsoImage::write(const std::filesystem::path& path, std::uint64_t size) const
{
    std::error_code failed;
    // This result is not checked; if the folder is missing, the write below fails instead.
    std::filesystem::create_directories(path.parent_path(), failed);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(image.data(), static_cast<std::streamsize>(image.size()));
        if (!out.good()) {
            return false;
        }
    }
    // Only a larger size changes the file, so a smaller one never cuts the written image.
    if (size > image.size()) {
        std::filesystem::resize_file(path, size, failed);
        if (failed) {
            return false;
        }
    }
    return true;
}

} // namespace kv3test
