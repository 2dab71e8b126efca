// The one-time copy of a game's saves and settings from its usual data
// folder into its portable folder, so that a copy that turned portable starts
// with them. The originals stay where they are.
#ifndef ORVEX_DATA_PORTABLE_COPY_H
#define ORVEX_DATA_PORTABLE_COPY_H

#include "orvex/data/portable.h"

#include <filesystem>
#include <string>
#include <vector>

namespace orvex {

// What to look for. Each entry is a plain name (one path element) or "*."
// and an extension, which stands for every regular file with that extension
// (in any case).
struct PortableCopyPlan {
    // Save items: files or folders.
    std::vector<std::string> saves;
    // Settings files; one that names a drive-letter or network path (a folder
    // of the other copy) is left out.
    std::vector<std::string> settings;
};

// The names in `folder` that a plan entry stands for: for "*.sav" the
// regular files whose extension is ".sav" in any case, in byte order; for a
// plain name the name itself when something is there. "saves/one", "" and
// other names that are not one plain element match nothing.
std::vector<std::string> matching_names(const std::filesystem::path& folder, const std::string& entry);

// Copies the plan's items from `usual` into `portable` once: a pass that does
// not fail writes "portable-copied.txt" there (also when there was nothing to
// copy), and while it is there nothing more is done. A failing pass removes
// what it copied and writes no mark, so the next start tries again. Items the
// portable folder has already are never touched.
PortableCopyResult copy_into_portable(const std::string& usual, const std::string& portable,
                                      const PortableCopyPlan& plan);

} // namespace orvex

#endif
