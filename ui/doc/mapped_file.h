// A file's bytes mapped read-only into memory: only the pages that are read
// become resident, and they are the page cache's own, not a copy.
#ifndef UI_DOC_MAPPED_FILE_H
#define UI_DOC_MAPPED_FILE_H

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace doc {

class MappedFile {
 public:
  // The file at path, mapped whole; nothing when it cannot be opened or
  // mapped, or is empty.
  static std::optional<MappedFile> open(const std::string& path);

  MappedFile() = default;
  ~MappedFile();
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::span<const std::byte> bytes() const { return {data_, size_}; }

 private:
  const std::byte* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace doc

#endif
