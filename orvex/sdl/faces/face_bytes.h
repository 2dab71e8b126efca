#ifndef ORVEX_SDL_FACES_FACE_BYTES_H
#define ORVEX_SDL_FACES_FACE_BYTES_H

#include <cstddef>
#include <cstdint>

namespace orvex::sdl::detail {

// A stretch of a font file: a table, a subtable, a CFF index.
struct ByteRange {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::size_t end() const { return offset + length; }
    bool empty() const { return length == 0; }
};

// Big-endian reads from a font file's bytes that never leave them: a read
// past the end gives 0. Callers check with has() first where 0 would be
// taken for a real value.
class FaceBytes {
public:
    FaceBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t size() const { return size_; }
    const std::uint8_t* data() const { return data_; }
    bool has(std::size_t offset, std::size_t count) const
    {
        return offset <= size_ && count <= size_ - offset;
    }
    bool has(ByteRange range) const { return has(range.offset, range.length); }

    std::uint8_t u8(std::size_t at) const { return has(at, 1) ? data_[at] : 0; }
    std::uint16_t u16(std::size_t at) const
    {
        return has(at, 2) ? static_cast<std::uint16_t>(data_[at] << 8 | data_[at + 1]) : 0;
    }
    std::int16_t s16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(std::size_t at) const
    {
        return has(at, 4) ? static_cast<std::uint32_t>(data_[at]) << 24 | static_cast<std::uint32_t>(data_[at + 1]) << 16
                                | static_cast<std::uint32_t>(data_[at + 2]) << 8 | data_[at + 3]
                          : 0;
    }
    std::int32_t s32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// Whether [offset, offset + count) lies inside `range`, without overflow.
inline bool inside(ByteRange range, std::size_t offset, std::size_t count)
{
    return offset >= range.offset && offset <= range.end() && count <= range.end() - offset;
}

} // namespace orvex::sdl::detail

#endif
