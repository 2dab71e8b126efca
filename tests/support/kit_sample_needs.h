// The two other games whose files the kit's sample game needs: "Sample
// Music" and "Sample Maps". A copy of a needed game's files is a folder that
// holds its key file "<key>.key", whose first word is the game's key; a
// download of them is a zip of such a folder's files. Where a player who
// installed the needed game has it: "<key>" in the home folder.
// The needs are set by a test or by the sample program (needs on); the
// sample game itself (tests/support/kit_sample_game.h) has none.
// Header-only, without the test framework, so the program can share it.
#ifndef TESTS_SUPPORT_KIT_SAMPLE_NEEDS_H
#define TESTS_SUPPORT_KIT_SAMPLE_NEEDS_H

#include "orvex/finder/found.h"
#include "orvex/setup/setup_records.h"
#include "tests/support/kit_sample_copy.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace kv3test {

inline constexpr const char* kSampleMusicKey = "sample-music";
inline constexpr const char* kSampleMusicName = "Sample Music";
inline constexpr const char* kSampleMapsKey = "sample-maps";
inline constexpr const char* kSampleMapsName = "Sample Maps";

// The needed game `key`'s key file name: "sample-music.key".
inline std::string sample_need_key_file(const std::string& key)
{
    return key + ".key";
}

// `folder` holds game `key`'s key file naming that game. On false
// `reason` says why.
inline bool sample_need_check(const std::string& key, const std::string& folder, std::string* reason)
{
    const std::filesystem::path file = std::filesystem::path(folder) / sample_need_key_file(key);
    std::ifstream in(file, std::ios::binary);
    std::string word;
    if (!(in >> word) || word != key) {
        *reason = "no " + sample_need_key_file(key) + " of " + key + " in " + folder;
        return false;
    }
    return true;
}

// Puts game `key`'s files from `source` into `target`: a folder is copied,
// a file (a zip download) unpacked, with kSampleCopyTitle's progress ending
// at 1. Progress answering false stops it with "cancelled". What arrives
// must hold the key file; a failure leaves the target as it found it.
inline bool sample_need_install(const std::string& key, const std::string& source, const std::string& target,
                                const orvex::sdl::ProgressCallback& progress, std::string* reason)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const bool existed = fs::exists(fs::symlink_status(target, ec));
    const bool folder = fs::is_directory(source, ec);
    orvex::sdl::InstallResult copied;
    if (folder) {
        copied = sample_copy::from_folder(source, target, existed, progress);
    } else {
        orvex::Found download;
        download.where = source;
        copied = sample_copy::from_file(download, target, progress);
    }
    if (copied.ok && progress && !progress({kSampleCopyTitle, 1.0, {}, {}})) {
        copied = sample_copy::stopped();
    }
    if (copied.ok && !sample_need_check(key, target, reason)) {
        copied.ok = false;
        copied.message = *reason;
    }
    if (copied.ok) {
        return true;
    }
    if (!folder || copied.stopped) {
        sample_copy::clear_target(target, existed);
    }
    *reason = copied.stopped ? "cancelled" : copied.message;
    return false;
}

// One needed game: its folders named after its key, found in the home
// folder's "<key>" when that holds its key file.
inline orvex::sdl::Need sample_need(const std::string& key, const std::string& name, const std::string& version)
{
    orvex::sdl::Need need;
    need.need_key = key;
    need.need_name = name;
    need.family_folder_name = name;
    need.mark_key = key;
    need.data_folder_name = key;
    need.find_hook = [key]() -> std::string {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') {
            return {};
        }
        const std::string folder = (std::filesystem::path(home) / key).string();
        std::string ignored;
        return sample_need_check(key, folder, &ignored) ? folder : std::string();
    };
    need.check_hook = [key](const std::string& folder, std::string* reason) {
        return sample_need_check(key, folder, reason);
    };
    need.install_hook = [key](const std::string& source, const std::string& target,
                              const orvex::sdl::ProgressCallback& progress, std::string* reason) {
        return sample_need_install(key, source, target, progress, reason);
    };
    need.need_version = version;
    return need;
}

// The sample game's needs, in the needs screen's order.
inline std::vector<orvex::sdl::Need> sample_needs()
{
    return {sample_need(kSampleMusicKey, kSampleMusicName, "1.0"), sample_need(kSampleMapsKey, kSampleMapsName, "2.1")};
}

} // namespace kv3test

#endif
