#ifndef UPGRADES_RELEASE_NOTES_H
#define UPGRADES_RELEASE_NOTES_H

#include <string>
#include <vector>

namespace upgrades::update {

// One release's notes: its tag and its Markdown body as the code host gave it.
struct Note {
    std::string tag;
    std::string body;
};

// The notes between two versions (or tags), compared by version parts. When
// `to` is newer than `from`: every note newer than `from` and not newer than
// `to`, in the list's order. Otherwise the first note equal to `to` (when
// `from` is empty) or to `from`; nothing when both are empty.
std::vector<Note> notes_between(const std::vector<Note>& notes, const std::string& from, const std::string& to);

} // namespace upgrades::update

#endif
