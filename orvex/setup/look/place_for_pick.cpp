#include "orvex/setup/look/place_for_pick.h"

#include "orvex/archive/archive_reader.h"
#include "orvex/text/ascii_lower.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace orvex::sdl::detail {

namespace {

namespace fs = std::filesystem;

bool disc_image_name(const std::string& name)
{
    if (name.size() <= 4) {
        return false;
    }
    const std::string end = name.substr(name.size() - 4);
    return end == ".iso" || end == ".cue" || end == ".bin" || end == ".img";
}

} // namespace

void place_for_pick(const Game& game, const std::string& picked, std::string& place, std::string& picked_item)
{
    place = picked;
    picked_item.clear();
    std::error_code ec;
    if (!fs::is_regular_file(fs::status(picked, ec))) {
        return;
    }
    const fs::path file(picked);
    // Only ASCII letters are folded: a byte of a UTF-8 name stays as it is,
    // whatever the locale.
    const std::string name = ascii_lower(file.filename().string());
    const std::vector<std::string>& markers = game.probes.markers;
    const bool marker = std::find(markers.begin(), markers.end(), name) != markers.end();
    if (disc_image_name(name) || marker || is_archive_name(name)) {
        return;
    }
    // A bare file name lies in the working folder, as the file finder takes
    // it too.
    place = file.has_parent_path() ? file.parent_path().string() : std::string(".");
    if (game.look_hook) {
        picked_item = picked;
    }
}

} // namespace orvex::sdl::detail
