/*
 * Keeps the first-setup note, a file whose presence alone is the message. It is written in place
 * with one fixed line, and taken by unlinking it unread.
 */
#include "orvex/update/notes/first_setup_note.h"

#include "orvex/update/private/note_file.h"

#include <unistd.h>

namespace orvex {

namespace {

constexpr const char* kNoteText =
    "# A fresh setup ended ready: the next start counts it once as an install (orvex-setup-kit, docs/counts.md)\n";

} // namespace

bool write_first_setup_note(const std::string& folder)
{
    if (folder.empty()) {
        return false;
    }
    make_note_folder(folder);
    return write_note_in_place(note_path(folder, kFirstSetupNoteName), kNoteText);
}

bool take_first_setup_note(const std::string& folder)
{
    if (folder.empty()) {
        return false;
    }
    // The unlink result alone tells whether a note was pending; after one successful take the next
    // gives false.
    return ::unlink(note_path(folder, kFirstSetupNoteName).c_str()) == 0;
}

} // namespace orvex
