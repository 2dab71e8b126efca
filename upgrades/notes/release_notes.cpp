/*
 * Builds, stores and selects release notes: notes_from_releases collapses a merged release list
 * into one note per tag, newest first; notes_json and json_quote write notes out as a release-list
 * JSON text, and notes_from_text reads one back through read_release_list; notes_between then
 * picks the notes for a move from one version to another.
 */
#include "upgrades/notes/release_notes.h"

#include "upgrades/versions.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <utility>

namespace upgrades::update {

std::vector<Note> notes_from_releases(const Releases& all, const std::function<bool(const Release&)>& keep)
{
    std::vector<Note> notes;
    // Maps each tag to its note's index, so a repeated tag is found without scanning the notes.
    std::unordered_map<std::string, std::size_t> by_tag;  // a list from a server may be long
    for (const Release& release : all.releases) {
        if (release.draft != 0 || release.prerelease != 0 || !keep(release)) {
            continue;
        }
        // emplace leaves the map alone for a tag already seen, and `added` tells a first copy from
        // a later one.
        const auto [at, added] = by_tag.emplace(release.tag, notes.size());
        if (added) {
            notes.push_back(Note{release.tag, release.body});
        } else if (notes[at->second].body.empty()) {
            notes[at->second].body = release.body;
        }
    }
    // Stable, so notes whose tags compare equal keep the order they had in the merged list.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const Note& a, const Note& b) { return compare_tags(a.tag, b.tag) > 0; });
    return notes;
}

std::string json_quote(const std::string& text)
{
    std::string quoted = "\"";
    quoted.reserve(text.size() + 2);
    for (char c : text) {
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                quoted += escape;
            } else {
                quoted += c;
            }
        }
    }
    quoted += '"';
    return quoted;
}

std::string notes_json(const std::vector<Note>& notes)
{
    std::string text = "[";
    for (std::size_t i = 0; i < notes.size(); ++i) {
        text += i == 0 ? "\n" : ",\n";
        text += "{\"tag_name\": " + json_quote(notes[i].tag) + ", \"body\": " + json_quote(notes[i].body) + "}";
    }
    text += "\n]\n";
    return text;
}

bool notes_from_text(const std::string& text, std::vector<Note>* notes)
{
    std::vector<Release> releases;
    std::string error;
    if (!read_release_list(text, &releases, &error)) {
        return false;
    }
    // Cleared only after a good read; unlike notes_from_releases, drafts, pre-releases and
    // repeated tags are all kept.
    notes->clear();
    for (Release& release : releases) {
        notes->push_back(Note{std::move(release.tag), std::move(release.body)});
    }
    return true;
}

std::vector<Note> notes_between(const std::vector<Note>& notes, const std::string& from, const std::string& to)
{
    std::vector<Note> chosen;
    // Example: from "1.0" and to "1.2" give the notes for 1.1 and 1.2 but not 1.0; when `to`
    // equals or is older than `from`, the single-note case below runs.
    if (!from.empty() && !to.empty() && compare_tags(to, from) > 0) {
        for (const Note& note : notes) {
            if (compare_tags(note.tag, from) > 0 && compare_tags(note.tag, to) <= 0) {
                chosen.push_back(note);
            }
        }
        return chosen;
    }
    // Reached when `to` is not newer than `from` or one of them is empty; `from` wins whenever it
    // is given.
    const std::string& version = from.empty() ? to : from;
    if (version.empty()) {
        return chosen;
    }
    for (const Note& note : notes) {
        if (compare_tags(note.tag, version) == 0) {
            chosen.push_back(note);
            // Only the first equal note is taken, even when the list holds several for this
            // version.
            break;
        }
    }
    return chosen;
}

} // namespace upgrades::update
