/*
 * Builds the built-in catalog text and the parsed catalog lazily, in function-local statics, so
 * the first call from any thread fixes both for the process. A text that does not parse aborts
 * with a message on stderr.
 */
#include "upgrades/catalog/builtin_catalog.h"

#include "orvex/files/io/whole_file.h"
#include "upgrades/catalog/catalog_reader.h"

#include <cstdio>
#include <cstdlib>

namespace upgrades::update {

const std::string& builtin_catalog_text()
{
    static const std::string text = [] {
        const char* path = std::getenv("KV3_BUILTIN_CATALOG_FILE");
        std::string given;
        // An unset, empty or unreadable override, or an empty file, all fall back to the
        // compiled-in text.
        if (path == nullptr || *path == '\0' || !orvex::read_whole_file(path, &given) || given.empty()) {
            return std::string(builtin_catalog_json());
        }
        return given;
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
