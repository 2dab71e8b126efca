#ifndef SCREENS_CHECKS_CATALOG_STEP_H
#define SCREENS_CHECKS_CATALOG_STEP_H

#include <cstdint>
#include <string>

namespace sdlfe {

class Launcher;

// When the catalog is fetched next, in SDL_GetTicks milliseconds: now plus
// KV3_CATALOG_EVERY_S seconds when that is above 0, else plus the setting
// catalog_every_hours when that is above 0, else never (2^62 ms away).
std::uint64_t next_catalog_fetch_time();

// Why a newer fetched catalog cannot be put in use now, by the first that
// holds: something installs, the games' releases are being asked, or
// another screen than the main one is open. Empty when it can.
std::string catalog_waits_for(const Launcher& launcher);

// The catalog's part of a pass: a finished fetch is joined, the periodic
// fetch is started when it is due, waiting counts are sent, and a newer
// catalog is put in use once nothing holds it back (each reason for
// waiting is logged once while it lasts).
void catalog_step(Launcher& launcher);

} // namespace sdlfe

#endif
