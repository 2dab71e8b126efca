/*
 * Runs the three update repairs in a fixed order on a folder copy and passes each note they return
 * to the screen and, given a user folder, to its log.
 */
#include "orvex/update/apply/folder_copy_repair.h"

#include "orvex/update/update_line.h"
#include "orvex/update/notes/update_log.h"
#include "orvex/update/apply/update_repair.h"

namespace orvex::sdl {

namespace {

void tell(const std::vector<std::string>& notes, const std::string& user_folder)
{
    for (const std::string& note : notes) {
        orvex::print_update_line(note);
        if (!user_folder.empty()) {
            orvex::append_update_log(user_folder, note, false);
        }
    }
}

}  // namespace

bool repair_folder_copy(const std::filesystem::path& place, const std::string& program,
                        const std::vector<std::string>& carried, const std::string& user_folder)
{
    tell(orvex::repair_interrupted_update(place.string(), carried, program), user_folder);
    bool stays = false;
    // Only this step reports whether something still sits at the old copy's name, and that flag is
    // the result.
    tell(orvex::remove_left_old_copy(place.string(), program, &stays, carried), user_folder);
    tell(orvex::remove_left_new_copy(place.string(), carried), user_folder);
    return stays;
}

}  // namespace orvex::sdl
