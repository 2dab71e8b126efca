/*
 * Small helpers over an UpdateSource; the made work folder and its read-only lookup build the same
 * name from kUpdateFolderPrefix and the key, so both point at one place.
 */
#include "orvex/update/update_source.h"

#include "orvex/files/folders/marked_work_folder.h"

#include <cstdlib>

namespace orvex::sdl {

orvex::ThisCopy this_copy(const UpdateSource& source)
{
    return {source.key, source.repo, source.tag_prefix, source.tag, source.package, source.kind};
}

bool started_by_launcher()
{
    const char* value = std::getenv("HEXFALL_LAUNCHER");
    // A variable set to an empty value counts as not set.
    return value != nullptr && value[0] != '\0';
}

std::string update_work_folder(const std::string& base, const UpdateSource& source, std::string* error)
{
    return orvex::marked_work_folder(base, kUpdateFolderPrefix + source.key, kUpdateMarkerName, kUpdateMarkerText,
                                     error);
}

std::string update_work_folder_place(const std::string& base, const UpdateSource& source)
{
    return orvex::marked_work_folder_place(base, kUpdateFolderPrefix + source.key);
}

}  // namespace orvex::sdl
