#include "net/keys/sources.h"

namespace upgrades::update {

// The maker's catalog addresses and signing key. The key is public: only
// its private half, which never enters this repository, can sign what the
// launcher trusts. A sources.json in the launcher's assets folder replaces
// this copy.
const std::string& builtin_sources_text()
{
    static const std::string text = R"({
  "sources": 1,
  "catalog": [
    "https://hexfall.games/catalog/games.json",
    "https://raw.githubusercontent.com/hexfall/catalog/main/games.json",
    "https://codeberg.org/hexfall/catalog/raw/branch/main/games.json"
  ],
  "keys": [
    "f0c34c37a80b92063bbc8ea61d908df0dae195a7e922670345d4d12c977fce6e"
  ],
  "unsigned_sums": [
    "https://api.github.com/repos/hexfall/"
  ]
}
)";
    return text;
}

} // namespace upgrades::update
