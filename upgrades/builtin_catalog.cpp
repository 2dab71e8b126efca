/*
 * Makes the built-in catalog text and its parsed form once each, in function-local statics whose
 * first call may come from any thread. The text is the file KV3_BUILTIN_CATALOG_FILE names when
 * that reads whole and is not empty, else the compiled-in JSON. The parsed catalog ends the
 * program when that text does not read.
 */
#include "upgrades/builtin_catalog.h"

#include "upgrades/catalog_reader.h"

#include <cstdio>
#include <cstdlib>

namespace upgrades::update {

namespace {

// The whole file, or "" when it cannot be read (a stream over a folder would
// throw instead).
std::string text_of_file(const char* path)
{
    std::FILE* file = std::fopen(path, "rbe");
    if (file == nullptr) {
        return {};
    }
    std::string text;
    char piece[16384];
    std::size_t got = 0;
    while ((got = std::fread(piece, 1, sizeof piece, file)) > 0) {
        text.append(piece, got);
    }
    // A read error partway through gives "" rather than a partial text, so the caller falls back
    // to the compiled-in catalog.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? std::string() : text;
}

} // namespace

const std::string& builtin_catalog_text()
{
    static const std::string text = [] {
        const char* path = std::getenv("KV3_BUILTIN_CATALOG_FILE");
        std::string given = path != nullptr && *path != '\0' ? text_of_file(path) : std::string();
        return given.empty() ? std::string(builtin_catalog_json()) : given;
    }();
    return text;
}

const Catalog& builtin_catalog()
{
    static const Catalog catalog = [] {
        Catalog read;
        std::string error;
        if (!read_catalog(builtin_catalog_text(), read, error)) {
            std::fprintf(stderr, "the built-in games catalog (games.json) cannot be read: %s\n", error.c_str());
            std::abort();
        }
        return read;
    }();
    return catalog;
}

} // namespace upgrades::update
