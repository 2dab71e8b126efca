// The setup window's few sentences about sources of the original files:
// what the game reads, what the player may pick, what a file picker asks
// for and what was found. A game may replace each of them whole, through a
// text of its Game or its describe_hook. Apart from that hook they only
// read their arguments, so any thread may call them. Download sizes are
// byte_size_text's (orvex/update/originals/byte_size_text.h).
#ifndef ORVEX_SETUP_WORDS_SOURCE_WORDS_H
#define ORVEX_SETUP_WORDS_SOURCE_WORDS_H

#include "orvex/finder/file_probes.h"
#include "orvex/finder/found.h"
#include "orvex/setup/setup_records.h"

#include <string>

namespace orvex::sdl::detail {

// True when one of the probes looks inside a disc image (`where` 1): then
// discs and disc images are worth naming.
bool reads_disc_images(const FileProbes& probes);

// The files screen's explanation: "<name> needs your own copy of the game.
// Pick <kinds>. What the game needs is copied into your user folder; your
// own copy is left untouched.", the kinds being the Game's `accepts_words`,
// or by what the kit reads, "your disc, a disc image or download (.iso,
// .cue, .zip), or the folder where it is installed" and shorter forms.
std::string accepted_sources_text(const Game& game);

// What the player may pick: the Game's `pick_words`, else "a disc image, "
// (when disc images are read), "a download, " (when archives are), "or "
// and the program's name (`program_name`, or "its program").
std::string pick_text(const Game& game);

// What a file picker asks for: the Game's `picker_words`, else "A disc
// image, a download (.zip .iso), or <program> in an installed copy" and
// shorter forms, the program being `program_name` or "the game's program".
std::string picker_text(const Game& game);

// The sentence on the found plate: the describe_hook's answer, else "The
// <name> disc." for a disc's files (kind 2), else "An installed copy of
// <name>, version <version>." (", version" only with a version).
std::string installed_copy_text(const Game& game, const Found& found);

} // namespace orvex::sdl::detail

#endif
