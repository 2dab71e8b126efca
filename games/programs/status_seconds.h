#ifndef GAMES_PROGRAMS_STATUS_SECONDS_H
#define GAMES_PROGRAMS_STATUS_SECONDS_H

namespace sdlfe::games {

// The time a status ask gets: KV3_STATUS_SECONDS when its leading digits
// read as a number above 0, else the setting's value cut to whole seconds.
int status_seconds(double setting);

} // namespace sdlfe::games

#endif
