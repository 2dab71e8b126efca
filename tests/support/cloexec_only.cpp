/*
 * Runs a test body in a forked child under a seccomp filter that refuses, with EACCES, open and
 * openat calls lacking O_CLOEXEC. The body's answer comes back to the parent through the child's
 * exit code. An exit code reserved for "no filter" tells the parent the child could not install
 * the filter, which the parent reports as nullopt, as it does when fork fails.
 */
#include "tests/support/cloexec_only.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv3test {

namespace {

// Exit codes the child uses to report back. Each is distinct, so the parent can tell the body's
// answer apart from a missing filter.
constexpr int answer_true = 0;
constexpr int answer_false = 1;
constexpr int no_filter = 2;

// The filter: on x86-64, open and openat pass only with O_CLOEXEC among
// their flags (the low 32 bits of the argument); everything else passes.
bool refuse_opens_without_cloexec()
{
    // Traced by index: a non-x86-64 arch jumps to ALLOW. openat loads args[2] and jumps to ALLOW
    // if O_CLOEXEC is set, else to ERRNO. open loads args[1] and does the same. Any other call
    // number falls to ALLOW. The JSET test looks only at the O_CLOEXEC bit, so other flags don't
    // matter.
    sock_filter steps[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 7),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 2),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_CLOEXEC, 3, 4),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_open, 0, 2),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_CLOEXEC, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA)),
    };
    sock_fprog program{};
    program.len = static_cast<unsigned short>(sizeof steps / sizeof steps[0]);
    program.filter = steps;
    // The kernel accepts a filter from an unprivileged process only after no_new_privs is set, so
    // the order matters. If either call fails, the child exits with no_filter.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
}

} // namespace

std::optional<bool> in_cloexec_only_child(const std::function<bool()>& body)
{
    // What is still buffered would otherwise be written twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        return std::nullopt;
    }
    if (child == 0) {
        if (!refuse_opens_without_cloexec()) {
            _exit(no_filter);
        }
        // The body runs only after the filter is in place, so every file it opens goes through the
        // filter.
        const bool answer = body();
        // _exit skips stdio cleanup, so the body's buffered output is flushed here or lost.
        std::fflush(nullptr);
        _exit(answer ? answer_true : answer_false);
    }
    int status = 0;
    // Retried on EINTR, so a signal can't be mistaken for the child's end.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == no_filter) {
        return std::nullopt;
    }
    // A child killed by a signal, or ending with any other code, counts as false.
    return WIFEXITED(status) && WEXITSTATUS(status) == answer_true;
}

} // namespace kv3test
