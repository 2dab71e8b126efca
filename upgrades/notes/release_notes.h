#ifndef UPGRADES_NOTES_RELEASE_NOTES_H
#define UPGRADES_NOTES_RELEASE_NOTES_H

#include "upgrades/releases/release_list.h"

#include <functional>
#include <string>
#include <vector>

namespace upgrades::update {

// One release's notes: its tag and its Markdown body as the code host gave it.
struct Note {
    std::string tag;
    std::string body;

    friend bool operator==(const Note&, const Note&) = default;
};

// One note per tag of the releases that are neither drafts nor pre-releases
// and that `keep` takes, newest first (equal versions keep their order). A
// tag's body is the first non-empty one among its copies.
std::vector<Note> notes_from_releases(const Releases& all, const std::function<bool(const Release&)>& keep);

// The notes as a JSON array of {"tag_name", "body"} objects, the shape of a
// release list: "[\n{...},\n{...}\n]\n", and "[\n]\n" for none.
std::string notes_json(const std::vector<Note>& notes);

// The text as a JSON string: '"' and '\\' escaped, LF, CR and tab as \n, \r
// and \t, other bytes below 0x20 as \u00XX; every other byte, UTF-8 and
// 0x7F included, as it is.
std::string json_quote(const std::string& text);

// Reads a notes text (or any release list) into `notes`, one note per
// release in text order. False, with `notes` left as it was, when the text
// is not a release list.
bool notes_from_text(const std::string& text, std::vector<Note>* notes);

// The notes between two versions (or tags), compared by version parts. When
// `to` is newer than `from`: every note newer than `from` and not newer than
// `to`, in the list's order. Otherwise the first note equal to `to` (when
// `from` is empty) or to `from`; nothing when both are empty.
std::vector<Note> notes_between(const std::vector<Note>& notes, const std::string& from, const std::string& to);

} // namespace upgrades::update

#endif
