/*
 * Adapts the document engine's file calls to SDL's I/O streams. The engine's opaque handle is the
 * SDL_IOStream pointer itself, cast back and forth by Open and stream_of, so each handle lives
 * from Open until Close.
 */
#include "ui/backends/ui_files.h"

#include <SDL3/SDL_iostream.h>

#include <cstdio>
#include <filesystem>

namespace sdlfe {

namespace {

SDL_IOStream* stream_of(Rml::FileHandle file)
{
    return reinterpret_cast<SDL_IOStream*>(file);
}

} // namespace

Rml::FileHandle Files::Open(const Rml::String& path)
{
    // The / operator with an absolute right-hand path discards folder and "ui", which is how
    // absolute paths stand for themselves.
    const std::filesystem::path full = std::filesystem::path(folder) / "ui" / path;
    return reinterpret_cast<Rml::FileHandle>(SDL_IOFromFile(full.c_str(), "rb"));
}

void Files::Close(Rml::FileHandle file)
{
    SDL_CloseIO(stream_of(file));
}

size_t Files::Read(void* buffer, size_t size, Rml::FileHandle file)
{
    return SDL_ReadIO(stream_of(file), buffer, size);
}

bool Files::Seek(Rml::FileHandle file, long offset, int origin)
{
    SDL_IOWhence whence = SDL_IO_SEEK_END;
    if (origin == SEEK_SET) {
        whence = SDL_IO_SEEK_SET;
    } else if (origin == SEEK_CUR) {
        whence = SDL_IO_SEEK_CUR;
    }
    // SDL gives a negative result on failure, so any non-negative position counts as success.
    return SDL_SeekIO(stream_of(file), offset, whence) >= 0;
}

size_t Files::Tell(Rml::FileHandle file)
{
    const Sint64 position = SDL_TellIO(stream_of(file));
    return position < 0 ? 0 : static_cast<size_t>(position);
}

} // namespace sdlfe
