#include "orvex/update/apply/portable_mark.h"

#include "orvex/files/io/file_text.h"
#include "orvex/originals/shared_original.h"

#include <filesystem>
#include <system_error>

namespace orvex {

namespace fs = std::filesystem;

namespace {

bool failed(std::string* error, const std::string& text)
{
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

} // namespace

bool carry_portable_mark(const std::string& installed_folder, const std::string& new_folder, std::string* error)
{
    const std::string installed = (fs::path(installed_folder) / kPortableMarkName).string();
    const std::string updated = (fs::path(new_folder) / kPortableMarkName).string();
    std::error_code ec;
    const fs::file_status mine = fs::status(installed, ec);
    if (mine.type() == fs::file_type::none) {
        // Not knowing whether the installed copy has a mark is not knowing
        // that it has none: taking the update's out could end portable use.
        return failed(error, installed + " could not be read");
    }
    if (fs::is_regular_file(mine)) {
        std::string bytes;
        if (!read_file_text(installed, bytes)) {
            return failed(error, installed + " could not be read");
        }
        // The update's own mark goes first: an empty folder under the name
        // would stop the new one from being renamed in.
        fs::remove(updated, ec);
        if (!write_text_file(updated, bytes)) {
            return failed(error, updated + " could not be written");
        }
        return true;
    }
    if (fs::symlink_status(updated, ec).type() == fs::file_type::not_found) {
        return true;
    }
    if (!fs::remove(updated, ec) && ec) {
        return failed(error, std::string("the update's ") + kPortableMarkName + " could not be taken out (" +
                                 ec.message() + ")");
    }
    return true;
}

} // namespace orvex
