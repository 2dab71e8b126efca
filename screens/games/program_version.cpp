#include "screens/launcher.h"

#include "games/programs/program_files.h"

#include <sys/stat.h>

namespace sdlfe {

std::string Launcher::program_stamp_of(const std::string& program) const
{
    struct stat info {};
    if (program.empty() || ::stat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        kept_stamps.erase(program);
        return {};
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    const std::int64_t changed_s = info.st_ctim.tv_sec;
    const std::int64_t changed_ns = info.st_ctim.tv_nsec;
    const auto kept = kept_stamps.find(program);
    if (kept != kept_stamps.end() && kept->second.size == size && kept->second.changed_s == changed_s &&
        kept->second.changed_ns == changed_ns) {
        return kept->second.stamp;
    }
    std::string stamp = games::program_stamp(program);
    kept_stamps[program] = KeptStamp{size, changed_s, changed_ns, stamp};
    return stamp;
}

std::string Launcher::program_version(int which) const
{
    const std::size_t game = which == 1 || which == 2 ? static_cast<std::size_t>(which) : 0;
    const std::string& program = programs[game];
    if (program.empty()) {
        return {};
    }
    const std::string stamp = program_stamp_of(program);
    // A linked copy built elsewhere carries no stamp, but it told its
    // version when it was linked.
    if (stamp.empty() && program == linked_programs[game] && linked_versions[game] != "unknown") {
        return linked_versions[game];
    }
    return stamp;
}

} // namespace sdlfe
