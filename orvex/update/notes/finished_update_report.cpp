/*
 * Runs at a game's start to close the books on an earlier update and on the start itself.
 * report_finished_update reads the update note and reports what the Windows scripts left in the
 * work folder. It then logs whether the update reached this copy's version and sends one count for
 * a finished update. send_start_count, told whether that note was read, decides whether this start
 * is an install or an update by hand, records the version as the last one seen, and sends its
 * count. Both counts go through send_count, a single download into a throwaway file in the update
 * work folder.
 */
#include "orvex/update/notes/finished_update_report.h"

#include "orvex/originals/game_records.h"
#include "orvex/originals/shared_original.h"
#include "orvex/text/text_lines.h"
#include "orvex/text/version_text.h"
#include "orvex/update/notes/counts_query.h"
#include "orvex/update/download/download.h"
#include "orvex/update/download/download_helpers.h"
#include "orvex/update/notes/first_setup_note.h"
#include "orvex/update/settings/kit_settings.h"
#include "orvex/update/notes/update_choices.h"
#include "orvex/update/update_line.h"
#include "orvex/update/notes/update_log.h"
#include "orvex/update/notes/update_report.h"
#include "orvex/update/windows/windows_scripts.h"

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace orvex::sdl {

namespace {

// Where a count's answer lands for the moment it exists; never read.
constexpr const char* kCountFileName = "count.txt";

void remove_quietly(const fs::path& path)
{
    std::error_code ignored;
    fs::remove(path, ignored);
}

// One count: the query address asked once, under the count's time limit,
// its answer thrown away. A count that fails is said and forgotten: there
// is no queue of counts to send later.
void send_count(const UpdateSource& source, const std::string& address, const std::function<bool()>& keep_going)
{
    // Without a work folder there is nowhere for the answer to land, so the count is dropped
    // without a line.
    const std::string folder = update_work_folder(source.work_base, source, nullptr);
    if (folder.empty()) {
        return;
    }
    const fs::path file = fs::path(folder) / kCountFileName;
    // The fraction is ignored: keep_going only decides whether the transfer goes on, and an empty
    // one never cancels.
    const std::function<bool(double)> progress = [&keep_going](double) { return !keep_going || keep_going(); };
    std::string error;
    // An expected size of 0 bounds the answer by the default download limit. A count_seconds above
    // 0 makes it one try, because download never retries a timed transfer, and no_cache true sends
    // the no-cache headers.
    if (!download(address, file.string(), 0, orvex::kit_settings().count_seconds, source.allow_file, progress, &error,
                  nullptr, true)) {
        print_count_line("not sent (" + error + ")");
    }
    // The file is removed whether or not the count went, so the answer file does not stay.
    remove_quietly(file);
}

// The Windows move script's note of the moves it had to try again: how
// many failed, the first and the last.
void report_retries(const fs::path& work_folder, const std::string& user_folder)
{
    const fs::path note = work_folder / kUpdateRetriesNoteName;
    const std::string text = read_file_text(note.string());
    std::size_t count = 0;
    std::string_view first;
    std::string_view last;
    TextLines lines(text);
    for (std::string_view line; lines.next(&line);) {
        // Trailing spaces, tabs and carriage returns are cut. For a line made only of them,
        // find_last_not_of gives npos, npos + 1 wraps to 0, and the empty line is skipped.
        line = line.substr(0, line.find_last_not_of(" \t\r") + 1);
        if (line.empty()) {
            continue;
        }
        // count++ == 0 marks the first kept line. first and last are views into text, which
        // outlives them.
        if (count++ == 0) {
            first = line;
        }
        last = line;
    }
    remove_quietly(note);
    if (count == 0) {
        return;
    }
    std::string entry = "the helper waited on held files, " + std::to_string(count) +
                        (count == 1 ? " try" : " tries") + " failed: " + std::string(first);
    // Two lines are joined with "; ", and more with " ... " to show the middle was left out. For
    // example, five failures give "5 tries failed: A ... E".
    if (count == 2) {
        entry += "; " + std::string(last);
    } else if (count > 2) {
        entry += " ... " + std::string(last);
    }
    print_update_line(entry);
    append_update_log(user_folder, entry, false);
}

// What a Windows update script said when its step failed.
void report_helper_failure(const fs::path& work_folder, const std::string& user_folder)
{
    const fs::path note = work_folder / kUpdateFailedNoteName;
    std::string text = read_file_text(note.string());
    // For an all-blank note, find_last_not_of gives npos and npos + 1 wraps to 0, so erase empties
    // the text and nothing is printed.
    text.erase(text.find_last_not_of("\n\r \t") + 1);
    if (!text.empty()) {
        print_update_line(text);
        append_update_log(user_folder, "the helper said: " + text, false);
    }
    // The note is removed even when it was empty.
    remove_quietly(note);
}

}  // namespace

std::string report_finished_update(const UpdateSource& source, const std::string& user_folder,
                                   const std::function<bool()>& keep_going, std::string* finished, bool* note_read)
{
    if (note_read != nullptr) {
        *note_read = false;
    }
    orvex::UpdateReport note;
    // Without a readable note nothing else is touched, and note_read stays false.
    if (!orvex::read_update_report(user_folder, &note)) {
        return {};
    }
    if (note_read != nullptr) {
        *note_read = true;
    }
    const std::string work_folder = update_work_folder(source.work_base, source, nullptr);
    if (!work_folder.empty()) {
        // The retries note is reported whatever became of the update.
        report_retries(work_folder, user_folder);
    }
    const std::string version = orvex::version_in_tag(source.tag);
    // Compares the version the update aimed for with this copy's. Above 0 means the copy is still
    // older, so the update did not finish.
    const int order = orvex::compare_version_texts(note.to, version);
    if (order > 0) {
        orvex::append_update_log(
            user_folder, "did not finish: " + note.from + " to " + note.to + " (this is " + version + ")", false);
        if (!work_folder.empty()) {
            report_helper_failure(work_folder, user_folder);
        }
        return note.to;
    }
    // An older target, or -2 when either text is no version, is dropped here without a log line.
    if (order != 0) {
        return {};
    }
    const std::string text = note.from + " to " + note.to + (note.github ? " (github)" : " (mirror)");
    orvex::append_update_log(user_folder, "finished " + text, false);
    if (finished != nullptr) {
        *finished = text;
    }
    // The finish is logged before these checks, so a test run or a note without a counts address
    // still records it.
    if (note.counts.empty() || kit_test_run()) {
        return {};
    }
    if (source.counts_allowed && !source.counts_allowed()) {
        print_count_line("the update " + note.from + " to " + note.to + " not sent (the counts are off)");
        return {};
    }
    // A note with no agent is taken as applied by the game.
    const std::string agent = note.agent.empty() ? "game" : note.agent;
    send_count(source, orvex::update_counts_address(note.counts, source.key, note.from, note.to, note.github, agent),
               keep_going);
    return {};
}

int send_start_count(const UpdateSource& source, const std::string& user_folder, const std::string& counts_address,
                     bool note_read, const std::function<bool()>& keep_going)
{
    if (user_folder.empty()) {
        return 0;
    }
    const std::string version = orvex::version_in_tag(source.tag);
    bool choices_unreadable = false;
    orvex::UpdateChoices choices = orvex::read_update_choices(user_folder, &choices_unreadable);
    const std::string last = choices.last_version;
    // Taken whatever this start counts, so that a fresh setup is looked at
    // once.
    const bool fresh_setup = orvex::take_first_setup_note(user_folder);
    const std::string program_file = orvex::own_program_path();
    // Forward only, while both are versions.
    const auto keep_version = [&] {
        if (choices_unreadable) {
            print_update_line("the update choices could not be read: they are left as they are");
        } else if (last.empty() || orvex::compare_version_texts(last, version) < 0) {
            choices.last_version = version;
            orvex::write_update_choices(user_folder, choices);
        }
    };
    // A start that read a note still advances the last version. Otherwise a later start would see
    // the version the update brought as newer and count it again as an update by hand.
    if (note_read) {
        if (!version.empty()) {
            keep_version();
        }
        return 0;
    }
    // The launcher's record is read only from this program's own path. Without it the tag is
    // empty, and a newer version counts as an update by hand.
    const std::string recorded = program_file.empty() ? std::string() : orvex::recorded_tag(program_file);
    const int kind = orvex::start_count_kind(last, version, fresh_setup, recorded);
    // keep_version changes choices, not the copy in last, so start_count_kind above compared
    // against the version seen before this start.
    if (!version.empty()) {
        keep_version();
    }
    if (kind == 0) {
        return 0;
    }
    // The address passed in, from the catalog, wins over the source's own when it is not empty.
    const std::string& address = counts_address.empty() ? source.counts_address : counts_address;
    const std::string what = kind == 1 ? "the install" : "the update by hand";
    if (address.empty()) {
        print_count_line(what + " not sent (no counts address)");
    } else if (source.counts_allowed && !source.counts_allowed()) {
        print_count_line(what + " not sent (the counts are off)");
    } else if (!kit_test_run()) {
        const std::string query =
            kind == 1 ? orvex::counts_address(address, "install", source.key, "", version, "game", "game", "none")
                      : orvex::counts_address(address, "update", source.key, last, version, "game", "hand", "none");
        send_count(source, query, keep_going);
    }
    return kind;
}

}  // namespace orvex::sdl
