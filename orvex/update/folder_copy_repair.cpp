/*
 * Runs the two folder-copy repairs in order, printing each note they return as an update line.
 * Only the second step's answer, whether something stays at the old-copy place, becomes the
 * result.
 */
#include "orvex/update/folder_copy_repair.h"

#include "orvex/update/update_line.h"
#include "orvex/update/update_repair.h"

namespace orvex::sdl {

namespace {

void print_notes(const std::vector<std::string>& notes)
{
    for (const std::string& note : notes) {
        orvex::print_update_line(note);
    }
}

}  // namespace

bool repair_folder_copy(const std::filesystem::path& place, const std::string& program,
                        const std::vector<std::string>& carried)
{
    // The interrupted update is put right before the leftover old copy is looked at.
    print_notes(orvex::repair_interrupted_update(place.string(), carried, program));
    bool stays = false;
    print_notes(orvex::remove_left_old_copy(place.string(), program, &stays));
    return stays;
}

}  // namespace orvex::sdl
