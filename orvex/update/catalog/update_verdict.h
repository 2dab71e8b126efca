// The verdict of the kit's update check: from every release home's answer,
// whether a newer release of the game is out, which one, from which homes it
// can be installed with signed checksums, and what its notes say.
#ifndef ORVEX_UPDATE_CATALOG_UPDATE_VERDICT_H
#define ORVEX_UPDATE_CATALOG_UPDATE_VERDICT_H

#include "orvex/update/copy_kind.h"
#include "orvex/update/catalog/kit_releases.h"

#include <functional>
#include <string>
#include <vector>

namespace orvex {

// The running copy, as its update source declares it.
struct ThisCopy {
    std::string key;         // the game's catalog key
    std::string repo;        // fills "{repo}" of a home's address
    std::string tag_prefix;  // begins every release tag of the game
    std::string tag;         // this copy's own tag: the prefix and a version
    // The package name template, with "{tag}" or "{version}": the catalog's
    // one for this kind when it names one, else the game's own.
    std::string package;
    CopyKind kind = CopyKind::unknown;
};

// One home's answer, in the homes' order.
struct HomeAnswer {
    std::string key;
    std::string text;   // the release list, "" when none was fetched
    std::string error;  // why none was fetched
};

struct ReleaseNote {
    std::string tag;
    std::string body;
};

// One home's offer of the candidate release, with its signed checksums.
struct UpdateDownload {
    std::string home;  // the home's key
    KitAsset package;
    KitAsset sums;       // "SHA256SUMS"
    KitAsset signature;  // "SHA256SUMS.sig"
};

struct UpdateCheck {
    // 0 no verdict (the check could not be made), 1 nothing to install (up
    // to date, or no release found), 2 a newer release is out.
    int state = 0;
    std::string tag;   // the candidate's tag, "" when there is none
    std::string page;  // the candidate's release page
    // Each home copy of the candidate that carries the package and both
    // checksum files, in home order; empty: it cannot be installed from here.
    std::vector<UpdateDownload> downloads;
    // The notes of every release newer than this copy and not newer than
    // the one offered, newest first.
    std::vector<ReleaseNote> notes;
    std::string message;  // one sentence for the player
};

// Judges the homes' answers for this copy. A release counts only when it is
// no draft or pre-release, its tag is the prefix and three numbers of at
// most nine digits each, and it carries this copy's package, whose name
// template must hold "{tag}" or "{version}"; the newest by version across
// all homes is the candidate. Of the releases newer than this copy the
// newest one that some home offers with both checksum files, and whose
// offer `signed_offer` backs, is offered in its place (with the notes up to
// it and every home's offer of it): `signed_offer` is asked for the offers
// of each newer release in turn, newest first and each in home order, until
// one backs; when it is empty every offer does. With none backed, the
// candidate is named with no downloads. A home that failed is passed over
// while another answered. Never fails: every outcome is a verdict with its
// message.
UpdateCheck judge_update(const ThisCopy& copy, const std::vector<HomeAnswer>& answers,
                         const std::function<bool(const UpdateDownload&)>& signed_offer = {});

// True when the version of a's tag is above that of b's; a version that does
// not compare is never above. The order of UpdateCheck::notes.
bool release_newer(const ReleaseNote& a, const ReleaseNote& b);

} // namespace orvex

#endif
