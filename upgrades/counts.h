// The anonymous count of an install or update: which game went from which
// version to which, sent to the catalog's counting address.
#ifndef UPGRADES_COUNTS_H
#define UPGRADES_COUNTS_H

#include <string>

namespace sdlfe {

// The text cut to its first 40 bytes, every byte but an ASCII letter or
// digit, '-' or '.' made '_' ("1.0 beta/2" gives "1.0_beta_2"); "unknown"
// for an empty text.
std::string count_value(const std::string& text);

// The counting address, then '?' (or '&' when it holds one already), then
// kind, game, from, to, launcher, via and src, each value through
// count_value; `from` stays empty for an install.
std::string counts_url(const std::string& address, const std::string& kind, const std::string& game,
                       const std::string& from, const std::string& to, const std::string& via,
                       const std::string& src);

// The body of a count thread: asks the request once (3 seconds) and logs
// whether it was answered; the answer is not read.
void send_count(std::string request);

} // namespace sdlfe

#endif
