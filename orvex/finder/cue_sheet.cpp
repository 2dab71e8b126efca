#include "orvex/finder/cue_sheet.h"

#include "orvex/finder/private/cue_words.h"
#include "orvex/originals/shared_original.h"
#include "orvex/text/ascii_upper.h"
#include "orvex/text/text_lines.h"

#include <string_view>

namespace orvex {

namespace {

// The name a FILE line gives, from the rest of the line after the keyword:
// quoted, up to the closing quote or the line's end; else its first word.
// False when the rest holds neither, and the file in force stays.
bool file_name(std::string_view rest, std::string& name)
{
    std::string_view found;
    const std::size_t quote = rest.find('"');
    if (quote != std::string_view::npos) {
        rest.remove_prefix(quote + 1);
        found = rest.substr(0, rest.find('"'));
    } else {
        found = next_cue_word(rest);
        if (found.empty()) {
            return false;
        }
    }
    name.clear();
    if (found.size() <= kMostCueNameBytes) {
        name = found;
    }
    return true;
}

// A valid INDEX time in frames, or -1.
std::int64_t index_frames(std::string_view time)
{
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
    if (!read_cue_time(time, minutes, seconds, frames) || seconds > 59 || frames > 74) {
        return -1;
    }
    const std::int64_t total = (std::int64_t{minutes} * 60 + seconds) * 75 + frames;
    return total < 0 ? -1 : total;
}

} // namespace

bool parse_cue(const std::string& path, std::vector<CueTrack>& tracks, std::string& error)
{
    tracks.clear();
    // Not any path opened as text: a FIFO would block for ever, a device
    // such as /dev/zero fill memory.
    std::string text;
    if (!read_file_text(path, text)) {
        error = "cannot open " + path;
        return false;
    }
    std::string file;
    TextLines lines(text);
    for (std::string_view line; lines.next(&line);) {
        std::string_view rest = line;
        const std::string keyword = ascii_upper(std::string(next_cue_word(rest)));
        if (keyword == "FILE") {
            file_name(rest, file);
        } else if (keyword == "TRACK") {
            if (tracks.size() == kMostCueTracks) {
                error = "too many tracks in " + path;
                return false;
            }
            CueTrack track;
            if (read_cue_int(rest, track.number)) {
                track.mode = ascii_upper(std::string(next_cue_word(rest)));
            }
            track.audio = track.mode == "AUDIO";
            track.file = file;
            tracks.push_back(std::move(track));
        } else if (keyword == "INDEX" && !tracks.empty()) {
            int number = 0;
            const bool numbered = read_cue_int(rest, number);
            const std::int64_t frames = numbered ? index_frames(next_cue_word(rest)) : -1;
            if (frames < 0) {
                error = "bad INDEX in " + path;
                return false;
            }
            if (number == 0) {
                tracks.back().index00 = frames;
            } else if (number == 1) {
                tracks.back().index01 = frames;
            }
        }
    }
    if (tracks.empty()) {
        error = "no tracks in " + path;
        return false;
    }
    for (const CueTrack& track : tracks) {
        if (track.index01 < 0 || track.file.empty()) {
            error = "track " + std::to_string(track.number) + " has no INDEX 01 or FILE";
            return false;
        }
    }
    return true;
}

} // namespace orvex
