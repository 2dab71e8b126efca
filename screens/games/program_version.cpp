// The version stamps of the games' programs, kept while a program file stays
// the same.
#include "screens/games/game_table.h"

#include "games/programs/program_files.h"

#include <sys/stat.h>

namespace sdlfe {

std::string GameTable::program_stamp_of(const std::string& program) const
{
    struct stat info {};
    if (program.empty() || ::stat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        kept_stamps_.erase(program);
        return {};
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    const std::int64_t changed_s = info.st_ctim.tv_sec;
    const std::int64_t changed_ns = info.st_ctim.tv_nsec;
    const auto kept = kept_stamps_.find(program);
    if (kept != kept_stamps_.end() && kept->second.size == size && kept->second.changed_s == changed_s &&
        kept->second.changed_ns == changed_ns) {
        return kept->second.stamp;
    }
    std::string stamp = games::program_stamp(program);
    kept_stamps_[program] = KeptStamp{size, changed_s, changed_ns, stamp};
    return stamp;
}

std::string GameTable::program_version(int which) const
{
    const std::size_t game = which == 1 || which == 2 ? static_cast<std::size_t>(which) : 0;
    const GameRecord& record = records_[game];
    const std::string& program = record.program;
    if (program.empty()) {
        return {};
    }
    const std::string stamp = program_stamp_of(program);
    // A linked copy built elsewhere carries no stamp, but it told its
    // version when it was linked.
    if (stamp.empty() && program == record.linked_program && record.linked_version != "unknown") {
        return record.linked_version;
    }
    return stamp;
}

} // namespace sdlfe
