// Reading back what a Windows update script left behind when its step
// failed, and wording it for the player.
#ifndef ORVEX_UPDATE_WINDOWS_SETUP_HELPER_NOTE_H
#define ORVEX_UPDATE_WINDOWS_SETUP_HELPER_NOTE_H

#include "orvex/update/update_source.h"

#include <string>

namespace orvex::sdl {

// The player's sentence for a failure note. "setup <code> <word>" (the
// setup script's note; the word is read as up to 7 bytes) gives:
//   code 1223, or 1 with the word "all": "The update was not allowed to run
//   (the permission prompt was declined, or the Setup could not start).";
//   code 2 or 5: "The update was canceled.";
//   any other code, also one beyond int's range: "The update did not
//   finish.".
// Any other text, the move script's sentence among them: "The update did
// not finish: the old copy could not be replaced.".
std::string setup_helper_words(const std::string& note);

// The failure note "orvex-update-failed.txt" in the game's update work folder
// (found as update_work_folder finds it, in `work_base` or this user's
// private temporary base; nothing is made), its trailing line feeds,
// carriage returns and blanks cut, worded by setup_helper_words. The cut
// text is stored through `raw` when it is not null. "" when there is no
// note, it holds nothing but those, the key is empty or there is no such
// folder; `raw` is left alone for the last two. The note stays in place.
std::string read_setup_helper_result(const UpdateSource& source, std::string* raw);

} // namespace orvex::sdl

#endif
