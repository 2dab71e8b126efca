#ifndef NET_PROCESS_PLAYER_WORDS_H
#define NET_PROCESS_PLAYER_WORDS_H

#include <string>
#include <string_view>

namespace sdlfe {

// The player's words for a started program's exit code: "closed with an
// error" for 1 to 255, a missing-file hint for Windows' bad-image and
// missing-library status codes, "stopped unexpectedly" for the rest
// (0, a signal's negative number, other large values).
std::string exit_words(int exit_code);

// The player's words for a download's failure text, chosen by keywords
// without regard to case, the first matching rule winning: damaged, no room,
// folder not writable, canceled, else the internet connection.
std::string failure_words(std::string_view failure);

} // namespace sdlfe

#endif
