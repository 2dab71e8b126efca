#include "orvex/setup/screen.h"

#include <string>

namespace orvex::sdl {

// For now a finished job is only logged; the screens that follow each kind
// of job take its place.
void Screen::take_result(JobKind kind, const InstallResult& taken, bool pick_other_asked, std::uint64_t need_index)
{
    (void)pick_other_asked;
    (void)need_index;
    const std::string outcome = taken.ok ? "ok" : taken.stopped ? "stopped" : "failed";
    log("taken %s: %s", job_kind_name(kind), taken.message.empty() ? outcome : outcome + ": " + taken.message);
}

} // namespace orvex::sdl
