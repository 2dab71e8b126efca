/*
 * Decides once at start whether this copy runs portable, and keeps the answer in one process-wide
 * record. decide_portable produces the decision, set_portable_state stores it, and portable_state
 * reads it; family_record_folder is one reader. portable_notice turns the decision and the copy
 * result into the start-up text.
 */
#include "orvex/data/portable.h"

#include "orvex/text/join_texts.h"
#include "orvex/files/folders/write_probe.h"

#include <filesystem>
#include <system_error>

namespace orvex {

namespace fs = std::filesystem;

bool (*portable_allowed)() = nullptr;

namespace {

PortableState& state_record()
{
    // A function-local static, built on first use, so reading it before set_portable_state gives
    // the default record.
    static PortableState state;
    return state;
}

void add_line(std::string& text, const std::string& line)
{
    if (!text.empty()) {
        text += '\n';
    }
    text += line;
}

} // namespace

PortableState decide_portable(const std::string& program_folder)
{
    PortableState state;
    // Without the host's yes, the default record comes back and nothing on disk is looked at.
    if (program_folder.empty() || portable_allowed == nullptr || !portable_allowed()) {
        return state;
    }
    std::error_code ec;
    // A link to a regular file counts; a folder of that name does not.
    if (!fs::is_regular_file(fs::status(fs::path(program_folder) / "portable.txt", ec))) {
        return state;
    }
    // `asked` is set only once "portable.txt" is found, so a problem is reported only for a copy
    // that asked.
    state.asked = true;
    const fs::path candidate = fs::path(program_folder) / "user-data";
    if (fs::is_symlink(fs::symlink_status(candidate, ec))) {
        // Following it could put the player's files anywhere.
        state.problem = candidate.string() + " is a link, not a folder";
        return state;
    }
    // Errors here are ignored; the folder check and the write probe on the next line decide.
    fs::create_directories(candidate, ec);
    if (!fs::is_directory(fs::status(candidate, ec)) || !can_write_at(candidate.string())) {
        state.problem = "this folder can't be written";
        return state;
    }
    state.on = true;
    state.folder = candidate.string();
    return state;
}

void set_portable_state(const PortableState& state)
{
    state_record() = state;
}

const PortableState& portable_state()
{
    return state_record();
}

std::string portable_notice(const PortableState& state, const PortableCopyResult& copy, const std::string& who,
                            const std::string& place, const std::string& mods)
{
    std::string text;
    // When `place` is empty, the text falls back to "the usual user folder".
    if (state.asked && !state.on) {
        add_line(text, "portable.txt is here, but " + state.problem + ": " + who + "'s files are kept in " +
                           (place.empty() ? std::string("the usual user folder") : place) + " instead.");
    }
    // Only a copy made by this call is told; the mods line uses the portable folder recorded in
    // `state`.
    if (copy.copied) {
        add_line(text, "Your " + who + " saves and settings were copied here from " + place + " (" +
                           join_texts(copy.names, ", ") + "); the originals are where they were.");
        add_line(text, "Mods for this copy go in " + (fs::path(state.folder) / mods).string() + ".");
    }
    if (!copy.message.empty()) {
        add_line(text, "Your saves could not be copied here yet (" + copy.message +
                           "); this is tried again at the next start.");
    }
    return text;
}

} // namespace orvex
