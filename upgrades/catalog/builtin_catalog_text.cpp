/*
 * Holds the launcher's compiled-in catalog data: the one account name that catalog repositories
 * may be under, and the JSON text that builtin_catalog_text falls back to and builtin_catalog
 * reads. Neither function keeps state. Each call returns the same literal, so the text lives for
 * the whole process and callers may keep the pointer.
 */
#include "upgrades/catalog/builtin_catalog.h"

namespace upgrades::update {

// check_catalog's game_fault compares this name with the part of a game's repo before its first
// slash. A repo written as this name, a slash and "kv3" passes and is cut to "kv3"; any other
// owner refuses the game. A repo with no slash is taken as already under this account. The same
// name is written into both release-list address templates in the catalog text below, so the two
// must be changed together.
std::string repo_owner() { return "hexfall"; }

// The catalog the launcher was built with: the games it knows even when no
// newer catalog was ever fetched. A newer catalog of a higher revision is
// laid over it; nothing here is ever taken away.
const char* builtin_catalog_json()
{
    // The text must read through read_catalog, or builtin_catalog aborts on first use. Its
    // revision, 16, is what merge_catalog compares: a fetched catalog changes nothing unless its
    // revision is 17 or more. Each game also passes game_fault, which compares its min_launcher
    // with a dotted launcher version. For example, the one game needing 1.6.0 is dropped with a
    // warning when the launcher reports 1.5.2. Games carry plain keys, a family merge_catalog
    // looks for in families, plain asset names with {tag} holes, a .png badge with a 64-digit
    // sha256, needs naming other games' keys, and optional original or compact downloads.
    return R"json({
  "catalog": 1,
  "revision": 16,
  "homes": [
    {"key": "github", "releases": "https://api.github.com/repos/hexfall/{repo}/releases?per_page={count}", "order": 1},
    {"key": "codeberg", "releases": "https://codeberg.org/api/v1/repos/hexfall/{repo}/releases?limit=40", "order": 2}
  ],
  "counts": "https://counts.hexfall.games/count",
  "catalog_sources": [
    "https://hexfall.games/catalog/games.json",
    "https://raw.githubusercontent.com/hexfall/kv3/main/catalog/games.json",
    "https://codeberg.org/hexfall/kv3/raw/branch/main/catalog/games.json"
  ],
  "families": [
    {"key": "kv3", "name": "Korvath 3", "order": 1},
    {"key": "kv1", "name": "Korvath 1", "order": 2},
    {"key": "ostrand", "name": "Ostrand", "order": 3},
    {"key": "vendral", "name": "Vendral", "order": 4}
  ],
  "games": [
    {
      "key": "kv3", "family": "kv3", "order": 1, "state": "released", "section": "THE KORVATH SAGA",
      "name": "Korvath 3", "title": "Korvath 3", "heading": "KORVATH 3", "button": "KORVATH 3",
      "description": "The starship campaign, rebuilt for today's computers.",
      "repo": "kv3", "report": "https://github.com/hexfall/kv3/issues", "tag_prefix": "v", "program": "kv3",
      "assets": {"windows": "Korvath3-{tag}-win64.zip", "mac": "Korvath3-{tag}-mac.dmg", "linux": "Korvath3-{tag}-x86_64.AppImage"},
      "files": {"windows": "Korvath3-v{version}-win64.zip", "mac": "Korvath3-{tag}-mac.dmg",
                "linux": "Korvath3-v{version}-x86_64.AppImage", "windows_setup": "Korvath3-Setup-v{version}.exe"},
      "badge": "badge_kv3.png", "badge_sha256": "725e028af46ff402c7d35235f0f2a95a46436a0e8a20ae308868a5ef2b12fc73",
      "needs": [], "min_launcher": "1.5.2",
      "original": [
        {"url": "https://archive.org/download/korvath-3-original/Korvath3-Original.zip",
         "sha256": "8d15ed2d628bb5768091fae957330d9a598a3ef0269335acf75875e71c6e7296",
         "name": "Korvath3-Original.zip", "note": "the original game, as it was sold", "size": 612437504}
      ],
      "compact": [
        {"url": "https://hexfall.games/originals/kv3-compact.tar.xz",
         "sha256": "31093b7a96a7cf149aee26c8b45fd254b89f7dcea9067130e264631a65b53fd8",
         "name": "kv3-compact.tar.xz", "note": "only the files the game needs", "size": 187695104,
         "game_min": "1.7.0"}
      ]
    },
    {
      "key": "qm", "family": "kv3", "order": 2, "state": "released", "section": "THE KORVATH SAGA",
      "name": "Quillmoor", "title": "Quillmoor", "heading": "QUILLMOOR", "button": "QUILLMOOR",
      "description": "The expansion: the war moves to the Quillmoor reach.",
      "repo": "kv3-quillmoor", "report": "https://github.com/hexfall/kv3-quillmoor/issues", "tag_prefix": "qm-v",
      "program": "kv3qm",
      "assets": {"windows": "Quillmoor-{tag}-win64.zip", "mac": "Quillmoor-{tag}-mac.dmg", "linux": "Quillmoor-{tag}-x86_64.AppImage"},
      "files": {"windows": "Quillmoor-v{version}-win64.zip", "mac": "Quillmoor-{tag}-mac.dmg",
                "linux": "Quillmoor-v{version}-x86_64.AppImage", "windows_setup": "Quillmoor-Setup-v{version}.exe"},
      "badge": "badge_qm.png", "badge_sha256": "04b349cc6da56ba0c1c7d4aa50b7900068bc23bda923c029d03a81a4b10d96ae",
      "needs": [], "min_launcher": "1.5.2",
      "original": [
        {"url": "https://archive.org/download/quillmoor-original/Quillmoor-Original.zip",
         "sha256": "aab3aaca802baed82bff3a35c7e0630ee02a275539ddd33fd52ccc6ce8e1c3e4",
         "name": "Quillmoor-Original.zip", "note": "the original expansion, as it was sold", "size": 248512512}
      ],
      "compact": [
        {"url": "https://hexfall.games/originals/qm-compact.tar.xz",
         "sha256": "d08a09ad37ca6028f55082a956e48e22eefc903ef392c335d23133f265ac72d6",
         "name": "qm-compact.tar.xz", "note": "only the files the expansion needs", "size": 71303168,
         "game_min": "1.3.0"}
      ]
    },
    {
      "key": "kv1r", "family": "kv1", "order": 4, "state": "released", "section": "THE KORVATH SAGA",
      "name": "Korvath 1 Rewrought", "title": "Korvath 1 Rewrought", "heading": "KORVATH 1 REWROUGHT",
      "button": "KORVATH 1 ORIGINAL", "description": "The first game as it was, on today's computers.",
      "repo": "kv1-rewrought", "report": "https://github.com/hexfall/kv1-rewrought/issues", "tag_prefix": "kv1r-v",
      "program": "kv1r",
      "assets": {"windows": "Korvath1Rewrought-{tag}-win64.zip", "mac": "Korvath1Rewrought-{tag}-mac.dmg",
                 "linux": "Korvath1Rewrought-{tag}-x86_64.AppImage"},
      "files": {"windows": "Korvath1Rewrought-v{version}-win64.zip", "mac": "Korvath1Rewrought-{tag}-mac.dmg",
                "linux": "Korvath1Rewrought-v{version}-x86_64.AppImage",
                "windows_setup": "Korvath1Rewrought-Setup-v{version}.exe"},
      "badge": "badge_kv1r.png", "badge_sha256": "f0a24d6732a3d628622f8fe4adc80b398880c2f222baee55bc49abe336125b70",
      "needs": [], "min_launcher": "1.5.2",
      "original": [
        {"url": "https://archive.org/download/korvath-1-original/Korvath1-Original.zip",
         "sha256": "54277fb2059519f647e75ae0863df817e1c9e58929fc041235e3ce625f03fd78",
         "name": "Korvath1-Original.zip", "note": "the original game, as it was sold", "size": 94371840}
      ]
    },
    {
      "key": "kv1", "family": "kv1", "order": 3, "state": "released", "section": "THE KORVATH SAGA",
      "name": "Korvath 1 Rewoven", "title": "Korvath 1 Rewoven", "heading": "KORVATH 1 REWOVEN",
      "button": "KORVATH 1", "description": "The first campaign, flown with Korvath 3's ships and combat.",
      "repo": "kv1-rewoven", "report": "https://github.com/hexfall/kv1-rewoven/issues", "tag_prefix": "kv1-v",
      "program": "kv1",
      "assets": {"windows": "Korvath1Rewoven-{tag}-win64.zip", "mac": "Korvath1Rewoven-{tag}-mac.dmg",
                 "linux": "Korvath1Rewoven-{tag}-x86_64.AppImage"},
      "files": {"windows": "Korvath1Rewoven-v{version}-win64.zip", "mac": "Korvath1Rewoven-{tag}-mac.dmg",
                "linux": "Korvath1Rewoven-v{version}-x86_64.AppImage",
                "windows_setup": "Korvath1Rewoven-Setup-v{version}.exe"},
      "badge": "badge_kv1.png", "badge_sha256": "4c4ee57d2d45807b683785a181679322cbb73dee9cc4f90c167e085034b62d36",
      "needs": ["kv3", "qm"], "min_launcher": "1.5.2",
      "original": [
        {"url": "https://archive.org/download/korvath-1-original/Korvath1-Original.zip",
         "sha256": "54277fb2059519f647e75ae0863df817e1c9e58929fc041235e3ce625f03fd78",
         "name": "Korvath1-Original.zip", "note": "the original game, as it was sold", "size": 94371840}
      ]
    },
    {
      "key": "osr", "family": "ostrand", "order": 5, "state": "released", "section": "MORE FROM HEXFALL",
      "name": "Ostrand Rewrought", "title": "Ostrand Rewrought", "heading": "OSTRAND REWROUGHT",
      "button": "OSTRAND", "description": "The city-building classic, on today's computers.",
      "repo": "ostrand-rewrought", "report": "https://github.com/hexfall/ostrand-rewrought/issues",
      "tag_prefix": "osr-v", "program": "osr",
      "assets": {"windows": "OstrandRewrought-{tag}-win64.zip", "mac": "OstrandRewrought-{tag}-mac.dmg",
                 "linux": "OstrandRewrought-{tag}-x86_64.AppImage"},
      "badge": "badge_osr.png", "badge_sha256": "882919f1ec047fb748bd7d2437460cb761dbb5a410b3668fd2034be10d26a511",
      "needs": [], "min_launcher": "1.5.2",
      "original": [
        {"url": "https://archive.org/download/ostrand-original/Ostrand-Original.zip",
         "sha256": "4e70e867e7f8d45def838e7912039f0954a137db4f0a1c9b0698e680697d6bb6",
         "name": "Ostrand-Original.zip", "note": "the original game, as it was sold", "size": 157286400}
      ]
    },
    {
      "key": "osrm", "family": "ostrand", "order": 6, "state": "coming_soon", "section": "MORE FROM HEXFALL",
      "name": "Ostrand Rewoven", "title": "Ostrand Rewoven", "heading": "OSTRAND REWOVEN",
      "button": "OSTRAND REWOVEN", "description": "Ostrand remade with new maps and a new campaign.",
      "repo": "ostrand-rewoven", "report": "https://github.com/hexfall/ostrand-rewoven/issues",
      "tag_prefix": "osrm-v", "program": "osrm", "panel_before_release": false,
      "assets": {"windows": "OstrandRewoven-{tag}-win64.zip", "mac": "OstrandRewoven-{tag}-mac.dmg",
                 "linux": "OstrandRewoven-{tag}-x86_64.AppImage"},
      "badge": "badge_osrm.png", "badge_sha256": "4a81fface12f4ad5128a2611c158f2dcda76662d380b467a61ac8a321e172099",
      "needs": [], "min_launcher": "1.5.2"
    },
    {
      "key": "vdr", "family": "vendral", "order": 7, "state": "released", "section": "MORE FROM HEXFALL",
      "name": "Vendral Rewrought", "title": "Vendral Rewrought", "heading": "VENDRAL REWROUGHT",
      "button": "VENDRAL", "description": "The island trading game, on today's computers.",
      "repo": "vendral-rewrought", "report": "https://github.com/hexfall/vendral-rewrought/issues",
      "tag_prefix": "vdr-v", "program": "vdr",
      "assets": {"windows": "VendralRewrought-{tag}-win64.zip", "mac": "VendralRewrought-{tag}-mac.dmg",
                 "linux": "VendralRewrought-{tag}-x86_64.AppImage"},
      "badge": "badge_vdr.png", "badge_sha256": "90a8e887cff4da632f8efdd9b6e88cdaf94d1bfb80d9226d439a43796a781fc7",
      "needs": [], "min_launcher": "1.6.0",
      "original": [
        {"url": "https://archive.org/download/vendral-original/Vendral-Original.zip",
         "sha256": "ed262f81928cfedc781847fb79381ad48e9c3908879abd6aa5e9c934591b4ffd",
         "name": "Vendral-Original.zip", "note": "the original game, as it was sold", "size": 201326592}
      ]
    }
  ]
}
)json";
}

} // namespace upgrades::update
