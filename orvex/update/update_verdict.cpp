/*
 * judge_update keeps each home's usable releases, takes the highest version among them as
 * candidate, gathers notes for every kept release newer than this copy, and collects a download
 * from each home whose candidate release carries the package, SHA256SUMS and its signature.
 * Unreadable homes are skipped; the first one's reason is kept for the message.
 */
#include "orvex/update/update_verdict.h"

#include "orvex/text/version_text.h"
#include "orvex/update/update_names.h"

#include <algorithm>
#include <utility>

namespace orvex {

namespace {

bool above(const std::string& a, const std::string& b)
{
    return compare_version_texts(a, b) > 0;
}

// A version with a part of ten digits or more compares with nothing: taken
// as the candidate it could never be passed, and it would hide every later
// release. Such a release, or such a copy, is judged as having no version.
bool comparable(const std::string& version)
{
    return compare_version_texts(version, version) == 0;
}

bool usable(const KitRelease& release, const ThisCopy& copy)
{
    // Drafts, prereleases, tags of another shape or prefix, incomparable versions and releases
    // without this copy's package are dropped before the candidate choice.
    return !release.draft && !release.prerelease && is_game_tag(copy.tag_prefix, release.tag_name) &&
           comparable(version_in_tag(release.tag_name)) &&
           find_asset(release, fill_tag(copy.package, release.tag_name)) != nullptr;
}

UpdateCheck no_verdict(std::string message)
{
    UpdateCheck check;
    check.message = std::move(message);
    return check;
}

void add_note(std::vector<ReleaseNote>& notes, const KitRelease& release)
{
    for (ReleaseNote& note : notes) {
        if (note.tag == release.tag_name) {
            // A tag already noted from an earlier home only fills an empty body and is not added
            // twice.
            if (note.body.empty()) {
                note.body = release.body;
            }
            return;
        }
    }
    notes.push_back(ReleaseNote{release.tag_name, release.body});
}

} // namespace

UpdateCheck judge_update(const ThisCopy& copy, const std::vector<HomeAnswer>& answers)
{
    const std::string own = version_in_tag(copy.tag);
    if (own.empty() || !copy.tag.starts_with(copy.tag_prefix) || !comparable(own)) {
        return no_verdict("This copy's version is unknown, so it cannot be checked for updates.");
    }

    std::vector<std::vector<KitRelease>> lists(answers.size());
    int readable = 0;
    std::string first_reason;
    std::string candidate;
    std::string candidate_version;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const HomeAnswer& answer = answers[i];
        // An empty text is a failed home; only the first failure's reason is kept, here or for an
        // unreadable text below.
        if (answer.text.empty()) {
            if (first_reason.empty()) {
                first_reason = answer.error;
            }
            continue;
        }
        std::vector<KitRelease> releases;
        std::string error;
        if (!read_releases(answer.text, releases, error)) {
            if (first_reason.empty()) {
                first_reason = error;
            }
            continue;
        }
        ++readable;
        for (KitRelease& release : releases) {
            if (!usable(release, copy)) {
                continue;
            }
            const std::string version = version_in_tag(release.tag_name);
            // Only a strictly higher version replaces the candidate, so among equal versions the
            // first tag seen, in answer order, stays.
            if (candidate.empty() || above(version, candidate_version)) {
                candidate = release.tag_name;
                candidate_version = version;
            }
            lists[i].push_back(std::move(release));
        }
    }

    if (readable == 0) {
        return no_verdict("No update could be checked for: " + (first_reason.empty() ? "no home to ask" : first_reason) +
                          ".");
    }
    UpdateCheck check;
    if (candidate.empty()) {
        check.state = 1;
        check.message = "No release of this game was found.";
        return check;
    }
    check.tag = candidate;

    // Notes cover every kept release above this copy, not just the candidate: with 1.2.0 installed
    // and 1.3.0 and 1.4.0 listed, both notes are given.
    for (const std::vector<KitRelease>& list : lists) {
        for (const KitRelease& release : list) {
            if (above(version_in_tag(release.tag_name), own)) {
                add_note(check.notes, release);
            }
        }
    }
    // Newest first; equal versions keep their first-seen order.
    std::stable_sort(check.notes.begin(), check.notes.end(), release_newer);

    const std::string package = fill_tag(copy.package, candidate);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        for (const KitRelease& release : lists[i]) {
            if (release.tag_name != candidate) {
                continue;
            }
            // The page comes from the first home, in answer order, listing the candidate.
            if (check.page.empty()) {
                check.page = release.html_url;
            }
            const KitAsset* asset = find_asset(release, package);
            const KitAsset* sums = find_asset(release, "SHA256SUMS");
            const KitAsset* signature = find_asset(release, "SHA256SUMS.sig");
            if (asset != nullptr && sums != nullptr && signature != nullptr) {
                check.downloads.push_back(UpdateDownload{answers[i].key, *asset, *sums, *signature});
            }
        }
    }

    // Not above this copy, e.g. installed 1.5.0 against a best of 1.5.0, gives state 1 while tag,
    // page and downloads are still filled.
    if (!above(candidate_version, own)) {
        check.state = 1;
        check.message = "Up to date (" + own + ").";
        return check;
    }
    check.state = 2;
    // State 2 holds even with no download, so the release is reported while the message says it
    // cannot be installed.
    if (check.downloads.empty()) {
        check.message = "Version " + candidate_version +
                        " is out, but it carries no signed checksums, so it cannot be installed from here.";
    } else {
        check.message = "Version " + candidate_version + " is available (this copy is " + own + ").";
    }
    return check;
}

bool release_newer(const ReleaseNote& a, const ReleaseNote& b)
{
    return above(version_in_tag(a.tag), version_in_tag(b.tag));
}

} // namespace orvex
