#include "screens/launcher.h"

#include "games/program_files.h"

namespace sdlfe {

std::string Launcher::program_version(int which) const
{
    const std::size_t game = which == 1 || which == 2 ? static_cast<std::size_t>(which) : 0;
    const std::string& program = programs[game];
    if (program.empty()) {
        return {};
    }
    const std::string stamp = games::program_stamp(program);
    // A linked copy built elsewhere carries no stamp, but it told its
    // version when it was linked.
    if (stamp.empty() && program == linked_programs[game] && linked_versions[game] != "unknown") {
        return linked_versions[game];
    }
    return stamp;
}

} // namespace sdlfe
