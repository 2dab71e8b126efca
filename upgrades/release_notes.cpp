/*
 * Picks the notes for a move between two versions by compare_tags: a range when `to` is newer than
 * `from`, otherwise the one note equal to the single given version.
 */
#include "upgrades/release_notes.h"

#include "upgrades/versions.h"

namespace upgrades::update {

std::vector<Note> notes_between(const std::vector<Note>& notes, const std::string& from, const std::string& to)
{
    std::vector<Note> chosen;
    if (!from.empty() && !to.empty() && compare_tags(to, from) > 0) {
        for (const Note& note : notes) {
            if (compare_tags(note.tag, from) > 0 && compare_tags(note.tag, to) <= 0) {
                chosen.push_back(note);
            }
        }
        return chosen;
    }
    const std::string& version = from.empty() ? to : from;
    if (version.empty()) {
        return chosen;
    }
    for (const Note& note : notes) {
        if (compare_tags(note.tag, version) == 0) {
            chosen.push_back(note);
            // Only the first equal note is taken.
            break;
        }
    }
    return chosen;
}

} // namespace upgrades::update
