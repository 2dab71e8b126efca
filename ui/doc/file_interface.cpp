// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/doc/file_interface.h"

#include <cstdio>

namespace doc {

FileInterface::~FileInterface() = default;

// Measures by seeking to the end and reading the position there, then seeking back to where
// reading was; 0 when the seek to the end fails.
size_t FileInterface::Length(FileHandle file) {
  size_t current = Tell(file);
  if (!Seek(file, 0, SEEK_END)) return 0;
  size_t length = Tell(file);
  Seek(file, static_cast<long>(current), SEEK_SET);
  return length;
}

// The output is cleared first, so a failed open leaves it empty.
bool FileInterface::LoadFile(const String& path, String& out_data) {
  out_data.clear();
  FileHandle file = Open(path);
  if (!file) return false;
  size_t length = Length(file);
  out_data.resize(length);
  // An empty file skips Read and still loads as true.
  size_t got = length ? Read(out_data.data(), length, file) : 0;
  Close(file);
  // A short read keeps only the bytes got and reports false.
  out_data.resize(got);
  return got == length;
}

FileHandle DefaultFileInterface::Open(const String& path) {
  return reinterpret_cast<FileHandle>(std::fopen(path.c_str(), "rb"));
}

void DefaultFileInterface::Close(FileHandle file) { std::fclose(reinterpret_cast<std::FILE*>(file)); }

size_t DefaultFileInterface::Read(void* buffer, size_t size, FileHandle file) {
  return std::fread(buffer, 1, size, reinterpret_cast<std::FILE*>(file));
}

bool DefaultFileInterface::Seek(FileHandle file, long offset, int origin) {
  return std::fseek(reinterpret_cast<std::FILE*>(file), offset, origin) == 0;
}

size_t DefaultFileInterface::Tell(FileHandle file) {
  long at = std::ftell(reinterpret_cast<std::FILE*>(file));
  // ftell reports failure as a negative value, which becomes 0 here.
  return at < 0 ? 0 : static_cast<size_t>(at);
}

}  // namespace doc
