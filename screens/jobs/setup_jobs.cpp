/*
 * Job bodies that run a game's setup program on the job's thread and turn its answer into the
 * job's result. Each body fills the starter's shared SetupMessage when one was given, or else a
 * record of its own, so the starter can still read answer fields the result does not carry once
 * the job is done. LookJob first searches when it has no path, then looks at the place it has.
 */
#include "screens/jobs/job_bodies.h"

#include "games/programs/program_asks.h"
#include "startup/settings.h"

namespace sdlfe {

namespace {

// The shared answer, or a record of the body's own when the starter gave
// none.
orvex::SetupMessage& answer_of(const std::shared_ptr<orvex::SetupMessage>& shared, orvex::SetupMessage& own_record)
{
    return shared ? *shared : own_record;
}

} // namespace

own::Result ServedSetupJob::operator()(const Work::Report& report) const
{
    orvex::SetupMessage own_record;
    orvex::SetupMessage& message = answer_of(answer, own_record);
    const bool answered =
        games::kit_setup(program, words, 0, setup_keep_going(report), message, setup_line(report));
    own::Result result;
    // Success needs both an answer and the program's own ok; a look job on success shows the
    // program's words, every other case its summary.
    result.ok = answered && message.ok;
    result.canceled = message.cancelled;
    result.message = result.ok && show_words ? message.words : message.summary;
    result.place = message.where;
    return result;
}

own::Result KitInstallJob::operator()(const Work::Report& report) const
{
    orvex::SetupMessage own_record;
    orvex::SetupMessage& message = answer_of(answer, own_record);
    const bool answered = games::kit_setup(program, words, 0, setup_keep_going(report), message, {});
    own::Result result;
    result.ok = answered && message.ok;
    result.canceled = message.cancelled;
    result.message = message.summary;
    return result;
}

own::Result LookJob::operator()(const Work::Report& report) const
{
    orvex::SetupMessage own_record;
    orvex::SetupMessage& message = answer_of(answer, own_record);
    own::Result result;
    std::string place = path;
    if (place.empty()) {
        const int seconds = static_cast<int>(own::setting(own::SettingId::game_setup_search_seconds));
        const bool searched = games::kit_setup(program, {"--search"}, seconds, setup_keep_going(report), message, {});
        // The searched path becomes the place before success is checked; a failed search or an
        // empty path ends the job with the search's summary and no look.
        place = message.path;
        if (!searched || place.empty()) {
            result.canceled = message.cancelled;
            result.message = message.summary;
            return result;
        }
    }
    const bool answered = games::kit_setup(program, {"--look", place}, 0, setup_keep_going(report), message, {});
    result.canceled = message.cancelled;
    if (!answered || !message.ok || place.empty()) {
        result.message = message.summary;
        return result;
    }
    result.ok = true;
    result.message = message.words;
    // The place fills the answer's path when the program gave none, and becomes its where unless
    // the program reported the files in place.
    if (message.path.empty()) {
        message.path = place;
    }
    if (!message.in_place) {
        message.where = place;
    }
    return result;
}

} // namespace sdlfe
