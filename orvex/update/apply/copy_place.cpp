/*
 * Works out which path an update replaces for each copy kind and, through the optional out-string,
 * where the program lies inside it; a place the source names always wins over a derived one.
 */
#include "orvex/update/apply/copy_place.h"

namespace fs = std::filesystem;

namespace orvex::sdl {

namespace {

// Going up from the file itself; the top of the tree ends the search.
fs::path enclosing_app(const fs::path& file)
{
    fs::path path = file;
    // The second test ends the walk at a root such as "/", whose parent is itself; e.g.
    // /G/Orvex.app/Contents/MacOS/orvex yields /G/Orvex.app.
    while (path.has_parent_path() && path.parent_path() != path) {
        if (path.extension() == ".app") {
            return path;
        }
        path = path.parent_path();
    }
    return {};
}

}  // namespace

fs::path copy_place(const UpdateSource& source, int kind, const std::string& program_file, std::string* program)
{
    const fs::path file(program_file);
    const bool given = !source.place.empty();
    fs::path place(source.place);
    std::string relative = source.program;
    // Called only after place is settled, since it measures the program's file against that place.
    const auto relative_to_place = [&] {
        relative = file.empty() ? std::string() : file.lexically_relative(place).generic_string();
    };
    switch (static_cast<CopyKind>(kind)) {
    case CopyKind::folder:
        if (!given) {
            place = file.parent_path();
        }
        if (relative.empty()) {
            relative_to_place();
        }
        break;
    case CopyKind::appimage:
        if (!given) {
            place = file;
        }
        break;
    case CopyKind::mac_app:
        if (!given) {
            place = enclosing_app(file);
        }
        relative_to_place();
        break;
    default:
        break;
    }
    if (program != nullptr) {
        *program = relative;
    }
    return place;
}

}  // namespace orvex::sdl
