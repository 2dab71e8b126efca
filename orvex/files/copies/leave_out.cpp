/*
 * Matches a file's own name against each rule without regard to ASCII case, and asks for the
 * content digest only when a rule needs it.
 */
#include "orvex/files/copies/leave_out.h"

#include "orvex/text/ascii_lower.h"

namespace orvex {

bool leave_out_matches(const std::vector<LeaveOut>& rules, const std::string& name,
                       const DigestSource& digest)
{
    const std::string wanted = ascii_lower(name);
    std::string known;
    for (const LeaveOut& rule : rules) {
        if (rule.name.empty() || ascii_lower(rule.name) != wanted) {
            continue;
        }
        if (rule.sha256.empty()) {
            return true;
        }
        if (known.empty()) {
            if (!digest) {
                continue;
            }
            known = ascii_lower(digest());
            if (known.empty()) {
                continue;
            }
        }
        // The rule's digest is lower-cased too, so upper-case hex in a rule still matches.
        if (ascii_lower(rule.sha256) == known) {
            return true;
        }
    }
    return false;
}

}  // namespace orvex
