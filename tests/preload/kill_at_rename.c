// Preloaded into a run of the built launcher (LD_PRELOAD), it ends the
// process by SIGKILL just before a chosen rename, as a crash there would
// leave the disk. KV3TEST_KILL_RENAME names a text; the renames whose source
// or target path holds it are counted, and the one after the first
// KV3TEST_KILL_AFTER of them (0 when unset) is never taken. Before it dies
// it writes "FROM -> TO" into the file KV3TEST_KILL_NOTE names (standard
// error may be a pipe whose reader dies with the process).
//
// KV3TEST_KILL_WHOLE "1" counts only renames whose source or target path is
// the text itself. KV3TEST_STOP_AFTER_RENAME "1" takes that rename instead,
// writes the note and then stops the process (SIGSTOP) for the test to look
// at the disk and let it go on (SIGCONT), as a process slowed down right
// there would leave it for another to meet.
//
// It acts only in the launcher, or the program that KV3TEST_KILL_PROGRAM
// names (by its file's own name; a wrapper such as timeout passes it on),
// and takes LD_PRELOAD out of that program's environment as it loads, so
// the programs it starts run without it.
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
static bool whole = false;
static bool stop_after = false;
static atomic_long seen = 0;

__attribute__((constructor)) static void take_the_rule(void)
{
    const char* program = getenv("KV3TEST_KILL_PROGRAM");
    if (strcmp(program_invocation_short_name, program != NULL ? program : "kv3launcher") != 0) {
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
    const char* exact = getenv("KV3TEST_KILL_WHOLE");
    whole = exact != NULL && strcmp(exact, "1") == 0;
    const char* stop = getenv("KV3TEST_STOP_AFTER_RENAME");
    stop_after = stop != NULL && strcmp(stop, "1") == 0;
    unsetenv("LD_PRELOAD");
}

static bool holds(const char* path)
{
    return path != NULL && (whole ? strcmp(path, watched) == 0 : strstr(path, watched) != NULL);
}

// Whether this rename is the chosen one.
static bool chosen(const char* from, const char* to)
{
    if (watched == NULL || (!holds(from) && !holds(to))) {
        return false;
    }
    return atomic_fetch_add(&seen, 1) >= allowed;
}

static void write_note(const char* from, const char* to)
{
    if (note != NULL) {
        const int fd = open(note, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            dprintf(fd, "%s -> %s\n", from, to);
            fsync(fd);
            close(fd);
        }
    }
}

// Before the chosen rename: the end, unless the process is to stop after it.
static bool maybe_die(const char* from, const char* to)
{
    if (!chosen(from, to)) {
        return false;
    }
    if (stop_after) {
        return true;
    }
    write_note(from, to);
    kill(getpid(), SIGKILL);
    return false;
}

// After the chosen rename, when the process is to stop there.
static int maybe_stop(bool chosen_one, const char* from, const char* to, int result)
{
    if (chosen_one) {
        const int saved = errno;
        write_note(from, to);
        kill(getpid(), SIGSTOP);
        errno = saved;
    }
    return result;
}

int rename(const char* from, const char* to)
{
    const bool stop = maybe_die(from, to);
    int (*real)(const char*, const char*) = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    return maybe_stop(stop, from, to, real(from, to));
}

int renameat(int from_dir, const char* from, int to_dir, const char* to)
{
    const bool stop = maybe_die(from, to);
    int (*real)(int, const char*, int, const char*) =
        (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
    return maybe_stop(stop, from, to, real(from_dir, from, to_dir, to));
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags)
{
    const bool stop = maybe_die(from, to);
    int (*real)(int, const char*, int, const char*, unsigned int) =
        (int (*)(int, const char*, int, const char*, unsigned int))dlsym(RTLD_NEXT, "renameat2");
    return maybe_stop(stop, from, to, real(from_dir, from, to_dir, to, flags));
}
