#include "orvex/portable.h"

namespace orvex {

namespace {

PortableState& state_record()
{
    static PortableState state;
    return state;
}

} // namespace

PortableState decide_portable(const std::string& /*program_folder*/)
{
    return PortableState{};
}

void set_portable_state(const PortableState& state)
{
    state_record() = state;
}

const PortableState& portable_state()
{
    return state_record();
}

std::string portable_notice(const PortableState& state, const PortableCopy& /*copy*/,
                            const std::string& /*program_words*/, const std::string& /*write_folder*/,
                            const std::string& /*mods_folder_name*/)
{
    // Only a host program that allows portable use can get here; the wording
    // of its notice comes with that support.
    return state.asked && !state.on ? state.problem : std::string();
}

} // namespace orvex
