/*
 * Stores the portable update's plan as a text file in the copy's folder: a comment header, then
 * one line per file with its relative path, a tab and its aside path, which is empty when nothing
 * was replaced. Reading turns it back into moves and keeps only entries with plain relative paths.
 * retire_asides removes replaced files and adds those that stay to the leftovers list.
 */
#include "games/self_update/update_journal.h"

#include "orvex/files/file_steps.h"
#include "orvex/files/io/file_text.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/files/paths/relative_path.h"
#include "orvex/text/text_lines.h"
#include "orvex/files/io/whole_file.h"
#include "upgrades/self_update/update_leftovers.h"

#include <algorithm>
#include <cerrno>

namespace sdlfe {

namespace fs = std::filesystem;

namespace {

const char* const journal_header =
    "# The launcher's update being put in place: a start before its end finishes or undoes it\n";

} // namespace

bool write_update_journal(const fs::path& folder, const std::vector<JournalMove>& moves, std::error_code& ec)
{
    std::string text = journal_header;
    for (const JournalMove& move : moves) {
        text += move.rel + "\t" + move.aside + "\n";
    }
    // errno is cleared so that a failure which sets none is reported as EIO.
    errno = 0;
    if (!orvex::replace_file_text((folder / update_journal_name).string(), text)) {
        ec.assign(errno != 0 ? errno : EIO, std::generic_category());
        return false;
    }
    return true;
}

std::optional<std::vector<JournalMove>> read_update_journal(const fs::path& folder)
{
    std::string text;
    if (!orvex::read_whole_file((folder / update_journal_name).string(), &text)) {
        // A missing journal gives nullopt; one that exists but cannot be read gives an empty list.
        if (!orvex::name_taken(folder / update_journal_name)) {
            return std::nullopt;
        }
        // A journal that cannot be read still says an update was cut short.
        return std::vector<JournalMove>{};
    }
    std::vector<JournalMove> moves;
    orvex::TextLines lines(text);
    for (std::string_view line; lines.next(&line);) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::size_t tab = line.find('\t');
        JournalMove move;
        move.rel = std::string(line.substr(0, tab));
        // "lib/a.so\tlib/a.so.update-old" gives rel "lib/a.so" and aside "lib/a.so.update-old"; a
        // line without a tab has no aside.
        move.aside = tab == std::string_view::npos ? std::string() : std::string(line.substr(tab + 1));
        // An entry whose rel or non-empty aside fails is_plain_relative_path is dropped, not the
        // whole journal.
        if (orvex::is_plain_relative_path(move.rel) &&
            (move.aside.empty() || orvex::is_plain_relative_path(move.aside))) {
            moves.push_back(move);
        }
    }
    return moves;
}

void remove_update_journal(const fs::path& folder)
{
    std::error_code ec;
    orvex::step_remove(folder / update_journal_name, ec);
    // The folder is synced after the removal.
    orvex::sync_path(folder);
}

std::size_t retire_asides(const fs::path& folder, const std::vector<fs::path>& asides)
{
    // Entries already listed are kept, and a name is added only once.
    std::vector<std::string> leftovers = read_update_leftovers(folder);
    for (const fs::path& aside : asides) {
        std::error_code ec;
        orvex::step_remove(aside, ec);
        if (!orvex::name_taken(aside)) {
            continue;
        }
        const std::string rel = aside.lexically_relative(folder).generic_string();
        if (std::find(leftovers.begin(), leftovers.end(), rel) == leftovers.end()) {
            leftovers.push_back(rel);
        }
    }
    write_update_leftovers(folder, leftovers);
    return leftovers.size();
}

} // namespace sdlfe
