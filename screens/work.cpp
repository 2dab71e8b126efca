/*
 * Makes and frees the single Work record; freeing sets cancel first, so the job thread can stop
 * before it is joined.
 */
#include "screens/work.h"

namespace sdlfe {

Work* new_work() { return new Work(); }

void delete_work(Work* work)
{
    if (work == nullptr) {
        return;
    }
    work->cancel = true;
    if (work->thread.joinable()) {
        work->thread.join();
    }
    delete work;
}

} // namespace sdlfe
