#ifndef NET_HOMES_HOME_URL_H
#define NET_HOMES_HOME_URL_H

#include "net/homes/catalog_records.h"
#include "net/homes/release_records.h"
#include "net/transfers/user_agent.h"

#include <string>
#include <vector>

namespace sdlfe {

// One release-list address to ask.
struct HomeUrl {
    std::string url;
    // The primary code host: a download from a release it lists is reported
    // as coming from there.
    bool first_home = false;
    // This home's SHA256SUMS may be taken without a signature.
    bool unsigned_sums = false;
};

// The release-list addresses of `homes`, in their order: each template with
// every "{repo}" replaced by `repo` and then every "{count}" by `count`.
// The first is the first home; the unsigned-sums mark comes from the sources.
std::vector<HomeUrl> catalog_release_homes(std::vector<upgrades::update::Home> const& homes,
                                           std::string const& repo, int count);

// The homes to ask for `repo`'s releases. Without an override (null): the
// homes of this run's games table (catalog_homes). An override "A" is one
// home with both marks; "A|B" is two homes, A without either mark and then
// B with both. The first "{repo}" of
// each is replaced; "{count}" is left as it is.
std::vector<HomeUrl> release_homes(char const* override_text, std::string const& repo, int count);

// Asks every home in order (ask_url, without the no-cache headers) and logs
// one line for each; one answer per home, failed ones with empty text and
// their error.
std::vector<upgrades::update::Answer> ask_homes(std::vector<HomeUrl> const& homes, int seconds,
                                                bool allow_file, std::string const& purpose);

}  // namespace sdlfe

#endif
