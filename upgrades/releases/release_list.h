// The code hosts' release lists: one reader for the JSON array both host
// kinds answer with, the merge of every home's answer, and the choice of the
// one copy of a release to install, with its copies at the other homes as
// alternates for the download. No state; any thread; never throws.
#ifndef UPGRADES_RELEASES_RELEASE_LIST_H
#define UPGRADES_RELEASES_RELEASE_LIST_H

#include "net/homes/release_records.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace upgrades::update {

// What is kept of one release list. A list is unsigned text from a server,
// and what is kept of it is copied into verdicts, notes files and screens:
// the bounds hold while it is read, whatever the text holds.
// Releases: hosts are asked for at most 100; later ones are passed over.
inline constexpr std::size_t most_releases = 256;
// Assets of one release; later ones are passed over.
inline constexpr std::size_t most_assets = 128;
// A body's bytes and lines. A body cut at its bytes ends with its last whole
// line (or its last whole character, when its first line is that long).
inline constexpr std::size_t most_body_bytes = 64 * 1024;
inline constexpr std::size_t most_body_lines = 1000;
// A tag, an asset's name or an address longer than this is taken as none:
// the release is dropped, the asset never chosen.
inline constexpr std::size_t longest_field = 4096;

// The answers of all homes of one repository, merged.
struct Releases {
    // Every release of every answer that was read, in answer order and,
    // within an answer, in list order.
    std::vector<Release> releases;
    // One per release: the first-home flag of the answer that gave it.
    std::vector<bool> first_home;
    // Answers read as a release list (an empty list counts).
    int answers_read = 0;
    // The first answer that failed (no text, or a text that could not be
    // read); null when none did. Points into the caller's answers and lives
    // as long as they do.
    const Answer* first_failed = nullptr;
    // The reader's error when `first_failed` could not be read; empty when it
    // failed by having no text.
    std::string first_error;
};

// Reads a release list into `releases` (cleared first). True when the text
// is a JSON array, also one that yields no release; false with `error` set
// otherwise: the JSON reader's message, "text after the value at byte <n>"
// or "not a list of releases". Elements of the wrong kind are skipped, and
// so is a release whose first "tag_name" is not a non-empty string. An
// asset's size is the leading digits of its JSON number, at most the
// largest 64-bit count; anything else gives 0. Only the members read are
// kept, within the bounds above: the rest of the text is checked as JSON
// and passed over, so memory follows what is kept, not the text's size.
bool read_release_list(const std::string& text, std::vector<Release>* releases, std::string* error);

// Reads every answer in order and gathers what could be read; see Releases.
Releases merge_answers(const std::vector<Answer>& answers);

// The copy of the release tagged `tag` (exactly) to install: among the
// copies that are neither drafts nor pre-releases, first-home copies first
// and then the others, each in list order, the first that `accept` takes.
// Every other such copy with assets becomes an alternate, refused or not.
// An empty release when none is taken.
Release pick_release(const Releases& all, const std::string& tag,
                     const std::function<bool(const Release&)>& accept);

}  // namespace upgrades::update

#endif  // UPGRADES_RELEASES_RELEASE_LIST_H
