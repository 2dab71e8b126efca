/*
 * Decodes a folder's PNG files on one background thread into a map. The main thread reads the map
 * only after joining that thread, so it never needs a lock. Starting, taking and dropping each
 * join first, and a taken picture is moved out of the map, so each picture is handed over once.
 */
#include "ui/picture_prefetch.h"

#include <map>
#include <system_error>
#include <thread>
#include <vector>

namespace sdlfe {

namespace {

// The decoded pictures by file, filled by `thread` alone until it is joined.
struct Prefetch {
    std::thread thread;
    std::map<std::filesystem::path, SurfacePtr> pictures;

    void finish()
    {
        if (thread.joinable()) {
            thread.join();
        }
    }
    ~Prefetch() { finish(); }
};

// There is one prefetch per program; its destructor joins a thread still running at exit.
Prefetch prefetch;

} // namespace

void prefetch_pictures(const std::string& folder)
{
    drop_prefetched_pictures();
    if (folder.empty()) {
        return;
    }
    // The folder is captured by value, because the caller's string may be gone before the thread
    // reads it.
    prefetch.thread = std::thread([folder, &pictures = prefetch.pictures] {
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().extension() == ".png" && it->is_regular_file(ec)) {
                files.push_back(it->path());
            }
        }
        for (const std::filesystem::path& file : files) {
            if (SurfacePtr picture = read_png(file)) {
                pictures[file] = std::move(picture);
            }
        }
    });
}

SurfacePtr take_prefetched_picture(const std::filesystem::path& file)
{
    prefetch.finish();
    const auto found = prefetch.pictures.find(file);
    if (found == prefetch.pictures.end()) {
        return nullptr;
    }
    SurfacePtr picture = std::move(found->second);
    prefetch.pictures.erase(found);
    return picture;
}

void drop_prefetched_pictures()
{
    prefetch.finish();
    prefetch.pictures.clear();
}

} // namespace sdlfe
