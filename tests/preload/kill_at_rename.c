// Preloaded into a run of the built launcher (LD_PRELOAD), it ends the
// process by SIGKILL just before a chosen rename, as a crash there would
// leave the disk. KV3TEST_KILL_RENAME names a text; the renames whose source
// or target path holds it are counted, and the one after the first
// KV3TEST_KILL_AFTER of them (0 when unset) is never taken. Before it dies
// it writes "FROM -> TO" into the file KV3TEST_KILL_NOTE names (standard
// error may be a pipe whose reader dies with the process).
//
// It acts only in the launcher (a wrapper such as timeout passes it on) and
// takes LD_PRELOAD out of the launcher's environment as it loads, so the
// programs the launcher starts run without it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static const char* watched = NULL;
static const char* note = NULL;
static long allowed = 0;
static atomic_long seen = 0;

__attribute__((constructor)) static void take_the_rule(void)
{
    if (strcmp(program_invocation_short_name, "kv3launcher") != 0) {
        return;
    }
    watched = getenv("KV3TEST_KILL_RENAME");
    if (watched != NULL && *watched == '\0') {
        watched = NULL;
    }
    note = getenv("KV3TEST_KILL_NOTE");
    const char* after = getenv("KV3TEST_KILL_AFTER");
    if (after != NULL) {
        allowed = strtol(after, NULL, 10);
    }
    unsetenv("LD_PRELOAD");
}

static bool holds(const char* path) { return path != NULL && strstr(path, watched) != NULL; }

static void maybe_die(const char* from, const char* to)
{
    if (watched == NULL || (!holds(from) && !holds(to))) {
        return;
    }
    if (atomic_fetch_add(&seen, 1) < allowed) {
        return;
    }
    if (note != NULL) {
        const int fd = open(note, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            dprintf(fd, "%s -> %s\n", from, to);
            fsync(fd);
            close(fd);
        }
    }
    kill(getpid(), SIGKILL);
}

int rename(const char* from, const char* to)
{
    maybe_die(from, to);
    int (*real)(const char*, const char*) = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    return real(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to)
{
    maybe_die(from, to);
    int (*real)(int, const char*, int, const char*) =
        (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
    return real(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags)
{
    maybe_die(from, to);
    int (*real)(int, const char*, int, const char*, unsigned int) =
        (int (*)(int, const char*, int, const char*, unsigned int))dlsym(RTLD_NEXT, "renameat2");
    return real(from_dir, from, to_dir, to, flags);
}
