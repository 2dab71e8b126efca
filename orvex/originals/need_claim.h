// The claim through which one setup at a time installs into a base folder:
// the folder "<base>/install.part" with the marker "orvex-need-install.txt"
// naming the claiming process and the time of the claim. The claim appears
// whole (built under a private name, then renamed into place), so no crash
// leaves a claim without its marker; a claim of a dead process, or older
// than a day, is taken over.
#ifndef ORVEX_ORIGINALS_NEED_CLAIM_H
#define ORVEX_ORIGINALS_NEED_CLAIM_H

#include <filesystem>
#include <string>
#include <string_view>

namespace orvex {

inline constexpr const char* kNeedClaimName = "install.part";
inline constexpr const char* kNeedClaimMarkerName = "orvex-need-install.txt";

// A claim younger than this is judged by its process alone.
inline constexpr long long kNeedClaimLifeSeconds = 86400;

// The marker's text: the comment line, "pid=<pid>" and "at=<at>".
std::string need_claim_marker_text(long long pid, long long at);

// The numbers a marker names: after the first "pid=" anywhere, and after
// the first "at=" at the start of a line other than the first. A missing
// key or one without digits gives 0; numbers saturate.
struct NeedClaimMarker {
    long long pid = 0;
    long long at = 0;
};
NeedClaimMarker read_need_claim_marker(std::string_view text);

// A claim is live while its process exists (signalling it works or is
// refused) and it is at most a day old, or names no time.
bool need_claim_is_live(const NeedClaimMarker& marker, long long now);

// What taking a claim came to.
struct NeedClaim {
    bool taken = false;
    bool other_setup = false;
    std::string marker;   // this setup's own marker text, when taken
    std::string message;  // when not taken
};

// Claims `<base>/install.part` for this process. An existing claim is
// judged: one in use or unreadable ends the call, a stale one is taken over.
NeedClaim take_need_claim(const std::filesystem::path& base);

// The claim still holds the marker this setup wrote.
bool need_claim_is_own(const std::filesystem::path& base, const std::string& marker);

// Removes the claim with everything in it, only while it is this setup's
// own: a claim another setup took over meanwhile is left alone.
void release_need_claim(const std::filesystem::path& base, const std::string& marker);

} // namespace orvex

#endif
