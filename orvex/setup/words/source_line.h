// The line that names where the setup's download of the original files
// comes from, under a job's title and on the confirm screen's jobs.
#ifndef ORVEX_SETUP_WORDS_SOURCE_LINE_H
#define ORVEX_SETUP_WORDS_SOURCE_LINE_H

#include <string>

namespace orvex::sdl {

struct Screen;

// The first offered source's words (source_detail: who offers it and its
// size); empty when nothing is offered.
std::string source_line(const Screen& screen);

} // namespace orvex::sdl

#endif
