/*
 * Downloads one named release asset by walking the release's homes in order (its own asset list
 * first, then each list in other_assets) and keeps the first copy whose SHA-256 matches an
 * expected line. HomeWalk caches each home's SHA256SUMS outcome, so a home's sums and signature
 * are asked at most once, even when agreed_line consults the other homes for a home without a line
 * of its own. download_checked downloads into target + ".part" through download_part, hashes it,
 * and only on a match renames it over target with keep_download. Each failure is logged; when no
 * home succeeds, the first failure is returned. download_failure_text turns a result into a log
 * line and the player's sentence.
 */
#include "net/transfers/checked_download.h"

#include "net/transfers/ask.h"
#include "net/transfers/curl_program.h"
#include "net/process/player_words.h"
#include "net/keys/sums_line.h"
#include "net/keys/trusted_keys.h"
#include "orvex/checks/sha256.h"
#include "orvex/checks/signature.h"
#include "startup/settings.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace sdlfe {

namespace {

using upgrades::update::Asset;
using upgrades::update::Release;

// One home: its asset list, borrowed from the Release given to HomeWalk and valid only while that
// Release lives, and whether this home allows an unsigned SHA256SUMS.
struct Home {
    const std::vector<Asset>* assets = nullptr;
    bool unsigned_sums = false;
};

// Linear search for the first asset with exactly this name and a non-empty url. An entry without a
// url is passed over, so a listed but unreachable file counts as absent; null when none matches.
const Asset* find_asset(const std::vector<Asset>& assets, const std::string& name)
{
    for (const Asset& asset : assets) {
        if (asset.name == name && !asset.url.empty()) {
            return &asset;
        }
    }
    return nullptr;
}

// The setting is truncated toward zero by the cast, so 12.9 gives 12 seconds for ask_url's time
// limit.
int setting_seconds(own::SettingId id)
{
    return static_cast<int>(own::setting(id));
}

// Everything one checked download shares between its homes.
class HomeWalk {
public:
    // Home 0 is the release's own assets and home k+1 is other_assets[k]. Its unsigned-sums flag
    // comes from other_unsigned_sums_allowed[k] only when that list is long enough, else false.
    // sums_ gets one entry per home, indexed the same way.
    HomeWalk(const Release& release, const std::string& asset_name, bool allow_file, const std::string& purpose)
        : asset_name_(asset_name), allow_file_(allow_file), purpose_(purpose)
    {
        homes_.push_back({&release.assets, release.unsigned_sums_allowed != 0});
        for (std::size_t k = 0; k < release.other_assets.size(); ++k) {
            const bool allowed =
                k < release.other_unsigned_sums_allowed.size() && release.other_unsigned_sums_allowed[k];
            homes_.push_back({&release.other_assets[k], allowed});
        }
        sums_.resize(homes_.size());
    }

    std::size_t count() const { return homes_.size(); }
    const Home& home(std::size_t i) const { return homes_[i]; }

    // Memoized per home: once asked is set, later calls return the cached HomeSums, failures
    // included, so a failed home is never asked again. Steps: find SHA256SUMS, fetch it, pick the
    // asset's line. The line is accepted if SHA256SUMS.sig is listed, fetched and signing_key
    // finds a key for it, or else if the home allows unsigned sums. Otherwise state becomes
    // sums_not_trusted. line is non-empty exactly when state stays ok.
    const HomeSums& fetch_home_sums(std::size_t i)
    {
        HomeSums& sums = sums_[i];
        if (sums.asked) {
            return sums;
        }
        sums.asked = true;
        const Asset* sums_asset = find_asset(*homes_[i].assets, "SHA256SUMS");
        if (sums_asset == nullptr) {
            sums.state = DownloadCode::no_sums;
            return sums;
        }
        std::string text;
        std::string error;
        if (!ask_url(sums_asset->url, setting_seconds(own::SettingId::sums_seconds), text, error, allow_file_,
                     false)) {
            sums.state = DownloadCode::sums_not_fetched;
            sums.error = error;
            return sums;
        }
        // An empty line means this home's sums do not list the asset; that is no_sums_line, not a
        // trust failure.
        const std::string line = upgrades::update::sums_line(text, asset_name_);
        if (line.empty()) {
            sums.state = DownloadCode::no_sums_line;
            return sums;
        }

        // A missing .sig is not a failure by itself: like a .sig that fails to fetch or check, it
        // falls through to the unsigned-sums rule below.
        const Asset* signature_asset = find_asset(*homes_[i].assets, "SHA256SUMS.sig");
        if (signature_asset != nullptr) {
            std::string signature;
            std::string signature_error;
            if (ask_url(signature_asset->url, setting_seconds(own::SettingId::sums_signature_seconds), signature,
                        signature_error, allow_file_, false) &&
                !orvex::signing_key(text, signature, upgrades::update::trusted_keys()).empty()) {
                sums.line = line;
                return sums;
            }
        }
        const std::string host = host_of(sums_asset->url);
        if (homes_[i].unsigned_sums) {
            std::printf("kv3: launcher: %s: %s's SHA256SUMS from %s: unsigned, taken (a home sources.json allows "
                        "that of)\n",
                        purpose_.c_str(), asset_name_.c_str(), host.c_str());
            sums.line = line;
            return sums;
        }
        sums.state = DownloadCode::sums_not_trusted;
        // The first text is chosen whenever a .sig is listed, including when fetching it failed;
        // the second only when no .sig is listed.
        sums.error = signature_asset != nullptr ? "its SHA256SUMS.sig does not check against the launcher's keys"
                                                : "its SHA256SUMS is not signed";
        std::printf("kv3: launcher: %s: %s from %s: %s\n", purpose_.c_str(), asset_name_.c_str(), host.c_str(),
                    sums.error.c_str());
        return sums;
    }

    // The hash the other homes agree on for a home without a line of its
    // own; "" with `why` set when they do not.
    std::string agreed_line(std::size_t skip, std::string* why)
    {
        std::string agreed;
        // Fetches every other home's sums, which may ask the network for homes the walk has not
        // reached yet. Homes without a line are skipped, and two differing lines end the search:
        // homes 1 and 2 both giving the same hash yield it, while a different hash from home 2
        // yields "" with the disagreement reason.
        for (std::size_t j = 0; j < homes_.size(); ++j) {
            if (j == skip) {
                continue;
            }
            const HomeSums& other = fetch_home_sums(j);
            if (other.line.empty()) {
                continue;
            }
            if (!agreed.empty() && agreed != other.line) {
                *why = "the other homes' SHA256SUMS disagree";
                return {};
            }
            agreed = other.line;
        }
        // Reached with an empty result only when no other home gave a line; a disagreement has
        // already returned above.
        if (agreed.empty()) {
            *why = "no SHA256SUMS line for it";
        }
        return agreed;
    }

    // "; trying the next home" is added whenever a later home exists (i + 1 < count), even if that
    // home does not list the asset and will be skipped.
    void log_failure(std::size_t i, const Asset& asset, const std::string& text) const
    {
        std::printf("kv3: launcher: %s: %s from %s: %s%s\n", purpose_.c_str(), asset_name_.c_str(),
                    host_of(asset.url).c_str(), text.c_str(), i + 1 < homes_.size() ? "; trying the next home" : "");
    }

private:
    std::string asset_name_;
    bool allow_file_ = false;
    std::string purpose_;
    std::vector<Home> homes_;
    // Parallel to homes_: sums_[i] caches home i's SHA256SUMS outcome.
    std::vector<HomeSums> sums_;
};

// Every field but code keeps its default, so detail, sha256, expected and found are empty.
CheckedDownload canceled_result()
{
    CheckedDownload result;
    result.code = DownloadCode::canceled;
    return result;
}

}  // namespace

const char* download_code_name(DownloadCode code)
{
    switch (code) {
    case DownloadCode::ok:
        return "ok";
    case DownloadCode::canceled:
        return "canceled";
    case DownloadCode::no_sums:
        return "no SHA256SUMS";
    case DownloadCode::sums_not_fetched:
        return "SHA256SUMS not fetched";
    case DownloadCode::no_sums_line:
        return "no SHA256SUMS line";
    case DownloadCode::stopped:
        return "stopped";
    case DownloadCode::mismatch:
        return "does not match its SHA256SUMS line";
    case DownloadCode::sums_not_trusted:
        return "SHA256SUMS not trusted";
    }
    // Reached only for a value outside the named cases, such as an int cast to DownloadCode; it
    // matches CheckedDownload's default code.
    return "stopped";
}

CheckedDownload download_checked(const Release& release, const std::string& asset_name, const std::string& target,
                                 const DownloadProgress& progress, bool allow_file, const std::string& purpose)
{
    HomeWalk walk(release, asset_name, allow_file, purpose);
    const std::string part = target + ".part";
    // Holds the failure of the earliest home that listed the asset, not the latest, so the
    // reported cause comes from the primary side.
    CheckedDownload first_failure;
    bool failed_once = false;
    auto fail = [&](std::size_t i, const Asset& asset, CheckedDownload failure, const std::string& text) {
        walk.log_failure(i, asset, text);
        if (!failed_once) {
            first_failure = std::move(failure);
            failed_once = true;
        }
    };

    for (std::size_t i = 0; i < walk.count(); ++i) {
        // A home that does not list the asset is skipped without counting as a failure. If no home
        // lists it, failed_once stays false and the default result (code stopped, empty detail) is
        // returned.
        const Asset* asset = find_asset(*walk.home(i).assets, asset_name);
        if (asset == nullptr) {
            continue;
        }

        const HomeSums& sums = walk.fetch_home_sums(i);
        std::string expected = sums.line;
        if (expected.empty()) {
            // The failure keeps this home's own sums state and error before the fallback. So when
            // the other homes give no agreed line either, the reported code is this home's (for
            // example no_sums); agreed_line's reason only goes to the log.
            CheckedDownload failure;
            failure.code = sums.state;
            failure.detail = sums.error;
            std::string why;
            expected = walk.agreed_line(i, &why);
            if (expected.empty()) {
                fail(i, *asset, failure, why);
                continue;
            }
        }

        // The file is checked where it arrived; only one that passed takes
        // the target's place, so an earlier target outlives every failure.
        std::string error;
        bool canceled = false;
        // download_part removes the part on its failures. A cancel returns at once, without trying
        // the other homes.
        if (!download_part(asset->url, part, asset->size, progress, error, canceled, allow_file)) {
            if (canceled) {
                return canceled_result();
            }
            CheckedDownload failure;
            failure.code = DownloadCode::stopped;
            failure.detail = error;
            fail(i, *asset, failure, "the download stopped: " + error);
            continue;
        }
        // The final (1.0, size, true) call lets the caller cancel after the bytes have arrived but
        // before hashing and keeping; the part is removed so none remains.
        if (progress && !progress(1.0, asset->size, true)) {
            remove_quietly(part);
            return canceled_result();
        }
        const std::string found = orvex::sha256_file(part);
        // A plain text comparison: the hash from sha256_file and the SHA256SUMS line must be
        // spelled the same way to match.
        if (found == expected) {
            // On failure keep_download has already removed the part, and the earlier target stays
            // as it was.
            if (!keep_download(part, target, error)) {
                CheckedDownload failure;
                failure.code = DownloadCode::stopped;
                failure.detail = error;
                fail(i, *asset, failure, error);
                continue;
            }
            if (i != 0) {
                std::printf("kv3: launcher: %s: %s downloaded from %s\n", purpose.c_str(), asset_name.c_str(),
                            host_of(asset->url).c_str());
            }
            CheckedDownload result;
            result.code = DownloadCode::ok;
            result.sha256 = found;
            // True only when home 0 served the file and the release marks from_first_home.
            result.first_home = i == 0 && release.from_first_home != 0;
            return result;
        }
        // The mismatched file is removed, so no ".part" remains if this was the last home.
        remove_quietly(part);
        CheckedDownload failure;
        failure.code = DownloadCode::mismatch;
        failure.expected = expected;
        failure.found = found;
        fail(i, *asset, failure, "it is " + found + ", SHA256SUMS says " + expected);
    }

    if (!failed_once) {
        return CheckedDownload{};
    }
    return first_failure;
}

// Only asset.name is used: the record's own url and size are ignored, and the asset is looked up
// again by name in each home.
CheckedDownload download_checked(const Release& release, const Asset& asset, const std::string& target,
                                 const DownloadProgress& progress, bool allow_file, const std::string& purpose)
{
    return download_checked(release, asset.name, target, progress, allow_file, purpose);
}

std::string download_failure_text(const CheckedDownload& result, const std::string& asset_name)
{
    // ": " is printed only when there is a detail, so a result without one logs just the code
    // name.
    std::printf("kv3: launcher: download of %s: %s%s%s\n", asset_name.c_str(), download_code_name(result.code),
                result.detail.empty() ? "" : ": ", result.detail.c_str());
    switch (result.code) {
    case DownloadCode::canceled:
        return "The download was canceled. Nothing was installed.";
    case DownloadCode::sums_not_fetched:
        return "It can't be downloaded right now (check the internet connection). Nothing was installed.";
    case DownloadCode::stopped:
        return failure_words(result.detail) + ". Nothing was installed.";
    case DownloadCode::mismatch:
        return "The download arrived damaged, so nothing was installed. Try again.";
    // Covers no_sums, no_sums_line, sums_not_trusted and any other code, ok included.
    default:
        return "This release can't be checked, so nothing was downloaded. Try again later.";
    }
}

}  // namespace sdlfe
