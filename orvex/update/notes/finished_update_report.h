// What a game's start looks back on: the update that ran before it, and
// whether this start is an install or an update by hand worth one
// anonymous count. Both run on the start-up check's thread.
#ifndef ORVEX_UPDATE_NOTES_FINISHED_UPDATE_REPORT_H
#define ORVEX_UPDATE_NOTES_FINISHED_UPDATE_REPORT_H

#include "orvex/update/update_source.h"

#include <functional>
#include <string>

namespace orvex::sdl {

// Reads (and so removes) the finished-update note in `user_folder` and
// tells update.log what became of that update, with what the Windows
// update scripts left in the update work folder (their retries note, and
// their failure note for an update that did not finish; both removed).
//  - The note's version is this copy's (the source's tag): the update
//    finished. "finished <from> to <to> (github|mirror)" goes to the log and
//    that text, without "finished ", to `*finished`; the update is counted
//    at the note's counts address (not in a test run, nor when
//    `counts_allowed` answers false, which prints a line instead).
//  - The note's version is newer: the update did not finish. The log gets
//    "did not finish: <from> to <to> (this is <version>)"; the result is
//    the note's version, for the start-up check to look again at once.
//  - Anything else (an older version, a text that is no version): dropped
//    without a word.
// `*note_read` (when given) tells whether there was a note. `keep_going`
// (may be empty) cancels the count's transfer. Returns "" but for an
// update that did not finish. Out-pointers may be null; `*finished` is
// written only for an update that finished.
std::string report_finished_update(const UpdateSource& source, const std::string& user_folder,
                                   const std::function<bool()>& keep_going, std::string* finished, bool* note_read);

// What this start counts: 0 nothing, 1 an install (the first start after a
// fresh setup; the first-setup note is taken here), 2 an update by hand (a
// version newer than the last one the kit saw, unless the launcher's
// install record names it). A start that read an update note
// (`note_read`) counts nothing here: the report counted it. The user
// folder's choices keep this version as the last one seen, never going back
// to an older one. The count goes to `counts_address` (the catalog's, from
// the check) or else the source's own; it is not sent without an address
// or while `counts_allowed` answers false (a line says so either way), nor
// in a test run (silently). The result says what the start counts as,
// sent or not. An empty user folder counts nothing and changes nothing.
int send_start_count(const UpdateSource& source, const std::string& user_folder, const std::string& counts_address,
                     bool note_read, const std::function<bool()>& keep_going);

}  // namespace orvex::sdl

#endif
