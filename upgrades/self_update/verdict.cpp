/*
 * Turns the fetched release-list answers into a Verdict. When merge_answers reports at least one
 * answer read, the newest launcher release for the platform decides between state 0 and 1.
 * Otherwise state stays 2, and the message comes from the first failed answer.
 */
#include "upgrades/self_update/verdict.h"

#include "upgrades/self_update/launcher_assets.h"
#include "upgrades/releases/release_list.h"
#include "upgrades/versions.h"

namespace upgrades::update {

Verdict judge(const std::string& current, const std::vector<Answer>& answers, Platform platform)
{
    Verdict verdict;
    const Releases all = merge_answers(answers);
    if (all.answers_read > 0) {
        const Release* newest = newest_launcher_release(all.releases, platform);
        // Answers were read but held no launcher release for this platform, so state stays 2 with
        // an empty release and notes.
        if (newest == nullptr) {
            verdict.message = "Could not check for updates: no release of Korvath 3 Rewrought was found.";
            return verdict;
        }
        const auto has_package = [platform](const Release& release) {
            return launcher_asset(release, platform) != nullptr;
        };
        verdict.release = pick_release(all, newest->tag, has_package);
        verdict.notes = notes_from_releases(all, [platform](const Release& release) {
            return is_launcher_tag(release.tag) && launcher_asset(release, platform) != nullptr;
        });
        // A current version with no numbers is never called the newest: "dev" against v1.0.0 gives
        // state 0.
        if (!version_numbers(current).empty() && compare_versions(newest->tag, current) <= 0) {
            verdict.state = 1;
            verdict.message = "This is the newest Korvath 3 Rewrought (" + strip_v(current) + ").";
        } else {
            verdict.state = 0;
            verdict.message =
                "Korvath 3 Rewrought " + strip_v(newest->tag) + " is out (this is " + strip_v(current) + ").";
        }
        return verdict;
    }
    if (all.first_failed == nullptr) {
        verdict.message = "Could not check for updates.";
    } else if (!all.first_failed->text.empty()) {
        verdict.message = "Could not check for updates: the releases list could not be read (" + all.first_error + ").";
    } else {
        // With no text, the fetch itself failed, so the player is asked about the connection.
        const std::string& error = all.first_failed->error;
        verdict.message = "Could not check for updates" + (error.empty() ? "." : ": " + error + ".") +
                          " Is this computer online?";
    }
    return verdict;
}

Verdict judge_here(const std::string& current, const std::vector<Answer>& answers)
{
    return judge(current, answers, this_platform());
}

Verdict judge_text(const std::string& current, const std::string& text, const std::string& error)
{
    return judge(current, {Answer{text, error, 0, 0}}, Platform::Linux);
}

} // namespace upgrades::update
