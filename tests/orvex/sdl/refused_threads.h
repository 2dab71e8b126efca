// While a RefusedThreads lives, this test program gets no new thread: the C
// library's pthread_create is defined in the program (which comes first
// when any library looks it up, std::thread's included) and answers EAGAIN,
// as a system out of threads does, so that std::thread throws its
// std::system_error. Other times it hands the call on.
#ifndef TESTS_ORVEX_SDL_REFUSED_THREADS_H
#define TESTS_ORVEX_SDL_REFUSED_THREADS_H

namespace kittest {

class RefusedThreads {
public:
    RefusedThreads();
    ~RefusedThreads();
    RefusedThreads(const RefusedThreads&) = delete;
    RefusedThreads& operator=(const RefusedThreads&) = delete;

    // The threads refused so far, by every RefusedThreads.
    static int refused();
};

} // namespace kittest

#endif
