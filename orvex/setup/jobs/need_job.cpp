/*
 * Builds the titles and bodies of the jobs that fetch a needed game's files. run_need_job
 * downloads with fetch_original into the work folder, scaling the download's progress into the
 * first kNeedDownloadShare of the bar. It then hands the file to install_downloaded_need, which
 * matches the file to its offered source, installs it with install_one from that share onward, and
 * deletes it. picked_place_job instead wraps install_one over a place the player picked, and its
 * install fills the whole bar.
 */
#include "orvex/setup/jobs/need_job.h"

#include "orvex/setup/jobs/install_one.h"
#include "orvex/setup/words/upper_case.h"
#include "orvex/update/originals/fetch_original.h"
#include "orvex/update/originals/source_detail.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace orvex::sdl {

std::string need_job_title(const Need& need)
{
    return "GETTING " + upper_case(need.need_name) + "'S GAME FILES";
}

std::string need_job_subtitle(const std::vector<orvex::OriginalSource>& sources, std::uint64_t k,
                              std::uint64_t n)
{
    // Only the first offered source is described, even when several are offered.
    const std::string source = sources.empty() ? std::string() : source_detail(sources.front());
    // When n is 0 or 1 there is no count, so the subtitle is just the source words, which may be
    // empty.
    if (n <= 1) {
        return source;
    }
    const std::string count = std::to_string(k) + " of " + std::to_string(n);
    // For example, k 2 and n 3 with no source words give just "2 of 3".
    return source.empty() ? count : count + "  \xC2\xB7  " + source;
}

InstallResult run_need_job(const NeedJobCopy& copy, const ProgressCallback& progress)
{
    // Without the needs work folder a download would land in the current
    // folder.
    if (copy.work_folder.empty()) {
        return {false, false, "the download failed: there is no folder to download into", {}, {}};
    }
    const auto download_progress = [&progress](const Progress& news) {
        Progress scaled = news;
        // With a share of 0.6, a download that is half done shows as 0.3 on the bar.
        scaled.fraction = news.fraction * kNeedDownloadShare;
        return !progress || progress(scaled);
    };
    const InstallResult downloaded = fetch_original(copy.sources, copy.work_folder, copy.allow_file, download_progress);
    if (!downloaded.ok) {
        InstallResult failed = downloaded;
        // A stopped download keeps fetch_original's own message without the prefix.
        if (!downloaded.stopped) {
            failed.message = "the download failed: " + downloaded.message;
        }
        return failed;
    }
    return install_downloaded_need(copy, downloaded, progress);
}

InstallResult install_downloaded_need(const NeedJobCopy& copy, const InstallResult& downloaded,
                                      const ProgressCallback& progress)
{
    // After a successful download, the folder field carries the downloaded file's path, which is
    // used both as the install source and as the file to delete.
    const std::string file = downloaded.folder;
    const std::string file_name = std::filesystem::path(file).filename().string();
    std::string sha256;
    std::string name;
    for (const orvex::OriginalSource& source : copy.sources) {
        // There is no break, so when two sources share a name the last one wins.
        if (source.name == file_name) {
            sha256 = source.sha256;
            name = source.name;
        }
    }
    InstallResult installed = install_one(copy.need, copy.all_users_family, copy.folder_key, file, sha256, name,
                                          progress, kNeedDownloadShare);
    if (installed.ok && installed.detail.empty()) {
        installed.detail = downloaded.detail;
    }
    // A download never outlives its job, installed or not.
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing or from changing the install's
    // result.
    std::filesystem::remove(file, ignored);
    return installed;
}

Job picked_place_job(Need need, bool all_users_family, std::string folder_key, std::string place)
{
    // Everything is captured by value, so the job thread reads only its own copies.
    return [need = std::move(need), all_users_family, folder_key = std::move(folder_key),
            place = std::move(place)](const ProgressCallback& progress) {
        return install_one(need, all_users_family, folder_key, place, {}, {}, progress, 0.0);
    };
}

} // namespace orvex::sdl
