/*
 * Scans CUE text line by line into one entry for each TRACK line, carrying the FILE name in force,
 * the track number, whether the mode is audio and the byte start of INDEX 01. Keywords match in
 * any case, an INDEX before the first TRACK is ignored, and scanning stops at kMostCueTracks
 * entries.
 */
#include "orvex/finder/private/cue_data_ranges.h"

#include "orvex/finder/private/cue_words.h"
#include "orvex/text/ascii_lower.h"
#include "orvex/text/text_lines.h"

#include <string_view>

namespace orvex {

std::vector<CueEntry> cue_data_ranges(const std::string& text)
{
    std::vector<CueEntry> entries;
    std::string file;
    // A carriage return before a line feed counts as white space, so
    // TextLines cutting it changes no word.
    TextLines lines(text);
    for (std::string_view line; lines.next(&line);) {
        std::string_view rest = line;
        const std::string keyword = ascii_lower(std::string(next_cue_word(rest)));
        if (keyword == "file") {
            const std::size_t first = line.find('"');
            const std::size_t last = line.rfind('"');
            file.clear();
            // With one quote or none, first equals last, so the file stays empty; a name longer
            // than kMostCueNameBytes also leaves it empty rather than cut.
            if (first != last && last - first - 1 <= kMostCueNameBytes) {
                file = line.substr(first + 1, last - first - 1);
            }
        } else if (keyword == "track") {
            if (entries.size() == kMostCueTracks) {
                break;
            }
            std::string_view number = next_cue_word(rest);
            CueEntry entry;
            entry.file = file;
            if (!read_cue_int(number, entry.track)) {
                // A number that does not read is stored as 0, and the entry is still kept.
                entry.track = 0;
            }
            entry.audio = ascii_lower(std::string(next_cue_word(rest))) == "audio";
            entries.push_back(std::move(entry));
        } else if (keyword == "index" && !entries.empty()) {
            std::string_view number = next_cue_word(rest);
            const std::string_view time = next_cue_word(rest);
            int index = 0;
            int minutes = 0;
            int seconds = 0;
            int frames = 0;
            // For example, 01:02:03 gives (4500 + 150 + 3) * 2352 = 10,943,856 bytes; a later
            // INDEX 01 of the same track overwrites it.
            if (read_cue_int(number, index) && index == 1 && read_cue_time(time, minutes, seconds, frames)) {
                entries.back().start =
                    (std::int64_t{minutes} * 4500 + std::int64_t{seconds} * 75 + frames) * 2352;
            }
        }
    }
    return entries;
}

} // namespace orvex
