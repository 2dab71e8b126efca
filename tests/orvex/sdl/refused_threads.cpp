#include "tests/orvex/sdl/refused_threads.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<int> refusing{0};
std::atomic<int> refused_count{0};

using CreateThread = int(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

} // namespace

namespace kittest {

RefusedThreads::RefusedThreads()
{
    refusing.fetch_add(1);
}

RefusedThreads::~RefusedThreads()
{
    refusing.fetch_sub(1);
}

int RefusedThreads::refused()
{
    return refused_count.load();
}

} // namespace kittest

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*body)(void*),
                              void* argument) noexcept
{
    if (refusing.load() > 0) {
        refused_count.fetch_add(1);
        return EAGAIN;
    }
    // The next definition: a sanitizer's, else the C library's.
    static auto* const next = reinterpret_cast<CreateThread*>(::dlsym(RTLD_NEXT, "pthread_create"));
    return next(thread, attributes, body, argument);
}
