#ifndef UI_BACKENDS_UI_FILES_H
#define UI_BACKENDS_UI_FILES_H

#include "ui/doc/rml.h"

#include <string>
#include <utility>

namespace sdlfe {

// How the document engine reads the launcher's documents and style sheets:
// through SDL's file streams, relative to the "ui" folder inside folder.
class Files final : public Rml::FileInterface {
public:
    // The folder that holds the document folder "ui".
    void set_folder(std::string value) { folder = std::move(value); }

    // An absolute path stands for itself. 0 when the file cannot be opened.
    Rml::FileHandle Open(const Rml::String& path) override;
    void Close(Rml::FileHandle file) override;
    size_t Read(void* buffer, size_t size, Rml::FileHandle file) override;
    // SEEK_SET and SEEK_CUR as usual; every other origin seeks from the end.
    bool Seek(Rml::FileHandle file, long offset, int origin) override;
    // 0 when the position cannot be told.
    size_t Tell(Rml::FileHandle file) override;

private:
    std::string folder;
};

} // namespace sdlfe

#endif
