// How the player chose to play the main game and its expansion when their
// files lack the music or the movies.
#ifndef SCREENS_PLAY_PLAY_OPTIONS_H
#define SCREENS_PLAY_PLAY_OPTIONS_H

namespace sdlfe {

struct PlayOptions {
    bool kv3_no_music = false;
    bool kv3_no_movies = false;
    bool expansion_no_music = false;
    bool expansion_low_sounds = false;
};

} // namespace sdlfe

#endif
