#include "orvex/update/catalog/update_verdict.h"

#include "orvex/text/version_text.h"
#include "orvex/update/update_names.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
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

// A package name without the release in it matches every release alike,
// so no release is usable through it.
bool usable(const KitRelease& release, const ThisCopy& copy)
{
    return !release.draft && !release.prerelease && is_game_tag(copy.tag_prefix, release.tag_name) &&
           comparable(version_in_tag(release.tag_name)) && names_its_release(copy.package) &&
           find_asset(release, fill_tag(copy.package, release.tag_name)) != nullptr;
}

UpdateCheck no_verdict(std::string message)
{
    UpdateCheck check;
    check.message = std::move(message);
    return check;
}

// Every usable release of every home, by tag: the copies in home order and
// the tags in the order first found. Looked up by tag, so that a long list
// from a server costs in proportion to its length, not to its square.
struct Copies {
    std::vector<std::string> tags;
    std::unordered_map<std::string, std::vector<std::pair<std::size_t, const KitRelease*>>> of;

    explicit Copies(const std::vector<std::vector<KitRelease>>& lists)
    {
        for (std::size_t i = 0; i < lists.size(); ++i) {
            for (const KitRelease& release : lists[i]) {
                auto& copies = of[release.tag_name];
                if (copies.empty()) {
                    tags.push_back(release.tag_name);
                }
                copies.emplace_back(i, &release);
            }
        }
    }

    // Each home's copy of the release tagged `tag` that carries the
    // package and both checksum files, in home order.
    std::vector<UpdateDownload> offers(const std::string& tag, const std::string& package,
                                       const std::vector<HomeAnswer>& answers) const
    {
        std::vector<UpdateDownload> found;
        for (const auto& [home, release] : of.at(tag)) {
            const KitAsset* asset = find_asset(*release, package);
            const KitAsset* sums = find_asset(*release, "SHA256SUMS");
            const KitAsset* signature = find_asset(*release, "SHA256SUMS.sig");
            if (asset != nullptr && sums != nullptr && signature != nullptr) {
                found.push_back(UpdateDownload{answers[home].key, *asset, *sums, *signature});
            }
        }
        return found;
    }

    // The first release page that a copy of `tag` names.
    std::string page(const std::string& tag) const
    {
        for (const auto& copy : of.at(tag)) {
            if (!copy.second->html_url.empty()) {
                return copy.second->html_url;
            }
        }
        return {};
    }

    // The notes of the releases whose version is above `own` and not above
    // `upto`, one per tag, its body from the first copy that has one; newest
    // first, those of equal versions in the order found.
    std::vector<ReleaseNote> notes(const std::string& own, const std::string& upto) const
    {
        std::vector<ReleaseNote> notes;
        for (const std::string& tag : tags) {
            const std::string version = version_in_tag(tag);
            if (!above(version, own) || above(version, upto)) {
                continue;
            }
            ReleaseNote note{tag, {}};
            for (const auto& copy : of.at(tag)) {
                if (!copy.second->body.empty()) {
                    note.body = copy.second->body;
                    break;
                }
            }
            notes.push_back(std::move(note));
        }
        std::stable_sort(notes.begin(), notes.end(), release_newer);
        return notes;
    }
};

} // namespace

UpdateCheck judge_update(const ThisCopy& copy, const std::vector<HomeAnswer>& answers,
                         const std::function<bool(const UpdateDownload&)>& signed_offer)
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
    const Copies copies(lists);

    if (!above(candidate_version, own)) {
        check.state = 1;
        check.tag = candidate;
        check.page = copies.page(candidate);
        check.downloads = copies.offers(candidate, fill_tag(copy.package, candidate), answers);
        check.message = "Up to date (" + own + ").";
        return check;
    }

    // A newer release is offered only once a home's signed checksums list
    // its package, else the next newer one that is: any home may list any
    // tag, and one that no signed checksums back would hide every release
    // below it. When none is backed, the newest is named all the same.
    std::vector<std::string> newer;
    for (const std::string& tag : copies.tags) {
        if (above(version_in_tag(tag), own)) {
            newer.push_back(tag);
        }
    }
    std::stable_sort(newer.begin(), newer.end(), [](const std::string& a, const std::string& b) {
        return above(version_in_tag(a), version_in_tag(b));
    });
    check.tag = candidate;
    for (const std::string& tag : newer) {
        std::vector<UpdateDownload> offers = copies.offers(tag, fill_tag(copy.package, tag), answers);
        const bool backed = std::any_of(offers.begin(), offers.end(), [&](const UpdateDownload& offer) {
            return !signed_offer || signed_offer(offer);
        });
        if (backed) {
            check.tag = tag;
            check.downloads = std::move(offers);
            break;
        }
    }
    const std::string version = version_in_tag(check.tag);
    check.page = copies.page(check.tag);
    // The notes of what the update brings: a release above the one offered
    // is no part of it.
    check.notes = copies.notes(own, version);

    check.state = 2;
    if (check.downloads.empty()) {
        check.message = "Version " + version +
                        " is out, but it carries no signed checksums, so it cannot be installed from here.";
    } else {
        check.message = "Version " + version + " is available (this copy is " + own + ").";
    }
    return check;
}

bool release_newer(const ReleaseNote& a, const ReleaseNote& b)
{
    return above(version_in_tag(a.tag), version_in_tag(b.tag));
}

} // namespace orvex
