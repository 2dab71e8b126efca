// The seam through which tests fill the copies list and see the copies ask
// that only the finder and its thread write otherwise.
#ifndef TESTS_SCREENS_GAMES_COPIES_TEST_SEAM_H
#define TESTS_SCREENS_GAMES_COPIES_TEST_SEAM_H

#include "screens/games/copies.h"

namespace sdlfe {

struct Copies::TestSeam {
    static std::vector<CopyEntry>& list(Copies& copies) { return copies.copies_; }
    static const std::shared_ptr<CopiesAsk>& ask(const Copies& copies) { return copies.copies_ask_; }
};

} // namespace sdlfe

#endif
