// The anonymous count of an install or an update: which start counts, and
// the request address whose query names the game and the versions, nothing
// about the player. Sending it is the caller's.
#ifndef ORVEX_UPDATE_NOTES_COUNTS_QUERY_H
#define ORVEX_UPDATE_NOTES_COUNTS_QUERY_H

#include <string>

namespace orvex {

// What a start of the game counts: 0 nothing, 1 an install, 2 an update by
// hand. `last_version` is the version the kit last recorded for this copy
// ("" when none), `this_version` this copy's, `fresh_setup` whether this is
// the first start after a fresh setup, `recorded_tag` the tag of the
// launcher's install record ("" when none). A newer version counts as an
// update by hand unless the launcher's record already names it (the
// launcher counted it); a version that does not compare counts as newer.
int start_count_kind(const std::string& last_version, const std::string& this_version, bool fresh_setup,
                     const std::string& recorded_tag);

// One query value, safe to send as it is: the first 40 bytes, every byte but
// an ASCII letter or digit, '-' or '.' made '_' (each byte of a UTF-8
// character on its own), "unknown" for an empty result.
// "1.0 beta/2" gives "1.0_beta_2".
std::string count_value(const std::string& text);

// `base`, then '?' (or '&' when it holds a '?' already), then kind, game,
// from, to, launcher, via and src in that order, each through count_value;
// `from` is sent empty when `kind` is exactly "install". The base is used
// unchanged.
std::string counts_address(const std::string& base, const std::string& kind, const std::string& game,
                           const std::string& from, const std::string& to, const std::string& launcher,
                           const std::string& via, const std::string& src);

// The count of a finished update: kind "update", launcher the agent that
// applied it, via "game" when the agent is exactly "game" and "launcher"
// otherwise, src "github" or "mirror".
std::string update_counts_address(const std::string& base, const std::string& game, const std::string& from,
                                  const std::string& to, bool github, const std::string& agent);

} // namespace orvex

#endif
