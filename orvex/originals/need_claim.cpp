#include "orvex/originals/need_claim.h"

#include "orvex/files/io/fd_io.h"
#include "orvex/files/file_steps.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/process/process.h"
#include "orvex/text/saturating.h"
#include "orvex/originals/shared_original.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMarkerComment = "# The setup kit installing another game's files here (orvex/needs.h).\n";

// Private names beside the claim, "install.part.<pid>" and one of these:
// a claim being built, and a stale claim being taken over.
constexpr std::string_view kBuildingEnd = ".claim";
constexpr std::string_view kTakingEnd = ".taken";

fs::path private_name(const fs::path& base, std::string_view end)
{
    return base / (std::string(kNeedClaimName) + "." + std::to_string(own_pid()) + std::string(end));
}

// The process a private name belongs to; 0 for any other name.
long long private_name_pid(std::string_view name)
{
    const std::string start = std::string(kNeedClaimName) + ".";
    if (!name.starts_with(start)) {
        return 0;
    }
    name.remove_prefix(start.size());
    long long pid = 0;
    std::size_t digits = 0;
    // Eighteen digits cannot overflow; no process number is that long.
    for (; digits < name.size() && digits < 18 && name[digits] >= '0' && name[digits] <= '9'; ++digits) {
        pid = pid * 10 + (name[digits] - '0');
    }
    name.remove_prefix(digits);
    return digits > 0 && (name == kBuildingEnd || name == kTakingEnd) ? pid : 0;
}

// What a process killed while building or taking a claim left behind.
void remove_dead_leftovers(const fs::path& base)
{
    std::vector<fs::path> dead;
    std::error_code ec;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const long long pid = private_name_pid(it->path().filename().native());
        if (pid > 0 && pid != own_pid() && !process_exists(pid)) {
            dead.push_back(it->path());
        }
    }
    for (const fs::path& path : dead) {
        std::error_code ignored;
        step_remove_all(path, ignored);
    }
}

// A rename that never replaces what is at `to`.
bool rename_no_replace(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    if (step_rename_no_replace(from, to, ec)) {
        return true;
    }
    errno = ec.value();
    return false;
}

// Writes the marker new and flushes it, so the claim that is renamed into
// place always holds it whole.
bool write_marker(const fs::path& file, const std::string& text)
{
    if (const int refused = file_step(FileStep::write, file); refused != 0) {
        errno = refused;
        return false;
    }
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    bool ok = write_whole(fd, text.data(), text.size());
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    return ok;
}

bool is_link(const fs::path& path)
{
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(path, ec));
}

std::string marker_text_of(const fs::path& claim)
{
    return read_file_text((claim / kNeedClaimMarkerName).string());
}

NeedClaim refused(const fs::path& claim, const char* why, bool other_setup)
{
    NeedClaim result;
    result.other_setup = other_setup;
    result.message = claim.native() + why;
    return result;
}

// Judges the claim in the way. True when it was stale and is gone (or went
// meanwhile), so that a claim of our own may be made; else `result` says why
// not.
bool clear_stale_claim(const fs::path& base, const fs::path& claim, NeedClaim& result)
{
    const std::string judged = is_link(claim) ? std::string() : marker_text_of(claim);
    if (judged.empty()) {
        result = refused(claim, " is another setup's", true);
        return false;
    }
    if (need_claim_is_live(read_need_claim_marker(judged), static_cast<long long>(std::time(nullptr)))) {
        result = refused(claim, " is being filled by another setup", true);
        return false;
    }
    // Another setup may judge the same claim stale and replace it with a
    // fresh one of its own before we act: so the claim is first moved to a
    // name only this process uses, and removed only when it is still the
    // one judged.
    const fs::path taking = private_name(base, kTakingEnd);
    std::error_code ignored;
    step_remove_all(taking, ignored);
    if (!rename_no_replace(claim, taking)) {
        // Gone already, or it cannot be moved: making ours tells which.
        return true;
    }
    if (!is_link(taking) && marker_text_of(taking) == judged) {
        step_remove_all(taking, ignored);
        return true;
    }
    // When a third claim stands there by now, this one stays under our
    // name and goes once this process has ended.
    rename_no_replace(taking, claim);
    result = refused(claim, " is being filled by another setup", true);
    return false;
}

} // namespace

std::string need_claim_marker_text(long long pid, long long at)
{
    return std::string(kMarkerComment) + "pid=" + std::to_string(pid) + "\nat=" + std::to_string(at) + "\n";
}

NeedClaimMarker read_need_claim_marker(std::string_view text)
{
    const auto number_at = [&](std::size_t at) {
        std::string_view rest = text.substr(at);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
            rest.remove_prefix(1);
        }
        long long value = 0;
        const bool starts_number = !rest.empty() && (rest.front() == '+' || rest.front() == '-' ||
                                                     (rest.front() >= '0' && rest.front() <= '9'));
        return starts_number && read_saturated(rest, value) ? value : 0;
    };
    NeedClaimMarker marker;
    if (const std::size_t at = text.find("pid="); at != std::string_view::npos) {
        marker.pid = number_at(at + 4);
    }
    if (const std::size_t at = text.find("\nat="); at != std::string_view::npos) {
        marker.at = number_at(at + 4);
    }
    return marker;
}

bool need_claim_is_live(const NeedClaimMarker& marker, long long now)
{
    if (!process_exists(marker.pid)) {
        return false;
    }
    return marker.at <= 0 || now - marker.at <= kNeedClaimLifeSeconds;
}

NeedClaim take_need_claim(const fs::path& base)
{
    const fs::path claim = base / kNeedClaimName;
    remove_dead_leftovers(base);
    NeedClaim result;
    if (name_taken(claim) && !clear_stale_claim(base, claim, result)) {
        return result;
    }
    // Built whole under a private name and renamed into place, so that no
    // crash leaves a claim without its marker, which nobody could ever
    // judge stale.
    const fs::path building = private_name(base, kBuildingEnd);
    std::error_code ignored;
    step_remove_all(building, ignored);
    if (::mkdir(building.c_str(), 0755) != 0) {
        return refused(claim, " could not be claimed", true);
    }
    const std::string marker =
        need_claim_marker_text(own_pid(), static_cast<long long>(std::time(nullptr)));
    if (!write_marker(building / kNeedClaimMarkerName, marker) || !sync_path(building)) {
        step_remove_all(building, ignored);
        return refused(claim, " could not be marked", false);
    }
    if (!rename_no_replace(building, claim)) {
        step_remove_all(building, ignored);
        return refused(claim, " could not be claimed", true);
    }
    sync_path(base);
    result.taken = true;
    result.marker = marker;
    return result;
}

bool need_claim_is_own(const fs::path& base, const std::string& marker)
{
    const fs::path claim = base / kNeedClaimName;
    return !marker.empty() && !is_link(claim) && marker_text_of(claim) == marker;
}

void release_need_claim(const fs::path& base, const std::string& marker)
{
    if (need_claim_is_own(base, marker)) {
        std::error_code ignored;
        step_remove_all(base / kNeedClaimName, ignored);
    }
}

} // namespace orvex
