// SPDX-License-Identifier: GPL-3.0-or-later
// How the engine reads documents, style sheets and fonts named by path.
#ifndef UI_DOC_FILE_INTERFACE_H
#define UI_DOC_FILE_INTERFACE_H

#include "ui/doc/types.h"

namespace doc {

class FileInterface {
 public:
  virtual ~FileInterface();

  // Returns 0 when the file cannot be opened.
  virtual FileHandle Open(const String& path) = 0;
  virtual void Close(FileHandle file) = 0;
  // Returns the number of bytes read.
  virtual size_t Read(void* buffer, size_t size, FileHandle file) = 0;
  // origin is SEEK_SET, SEEK_CUR or SEEK_END.
  virtual bool Seek(FileHandle file, long offset, int origin) = 0;
  virtual size_t Tell(FileHandle file) = 0;

  // Built on Seek and Tell; restores the read position.
  virtual size_t Length(FileHandle file);
  // Reads the whole file; false when it cannot be opened or read.
  virtual bool LoadFile(const String& path, String& out_data);
};

// The interface used when the host sets none: plain files through stdio.
class DefaultFileInterface final : public FileInterface {
 public:
  FileHandle Open(const String& path) override;
  void Close(FileHandle file) override;
  size_t Read(void* buffer, size_t size, FileHandle file) override;
  bool Seek(FileHandle file, long offset, int origin) override;
  size_t Tell(FileHandle file) override;
};

}  // namespace doc

#endif
