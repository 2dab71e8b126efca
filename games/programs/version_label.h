#ifndef GAMES_PROGRAMS_VERSION_LABEL_H
#define GAMES_PROGRAMS_VERSION_LABEL_H

#include <string>

namespace sdlfe {

// Whether the main game's or the expansion's copy in use is as released:
// "official", or "modified (" and the parts that are not ("data",
// "program") joined by ", " and ")". The data version is the one its files
// report; the program version is its program's version stamp.
std::string original_version_label(const std::string& data_version, const std::string& program_version,
                                   bool expansion);

} // namespace sdlfe

#endif
