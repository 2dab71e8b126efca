/*
 * Lets tests intercept each file step of the code under test and, building on that, crash a forked
 * child at a chosen step. StepRule objects nest like a stack: each remembers the one before it and
 * points the single global hook at the innermost rule, and its destructor restores the outer one.
 * kill_after_each_step reruns the same work with the kill one step later each time, until a run
 * finishes.
 */
#include "tests/support/kill_at_step.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace kv3test {

namespace {

// The hook is a plain function; it reaches the innermost living rule.
StepRule* current_rule = nullptr;

} // namespace

// outer_ saves the rule that was current, so destroying rules in reverse order restores each one
// in turn.
StepRule::StepRule(Rule rule) : rule_(std::move(rule)), outer_(current_rule)
{
    current_rule = this;
    orvex::set_file_step_hook(&StepRule::follow);
}

StepRule::~StepRule()
{
    current_rule = outer_;
    // With no rule left, the hook is cleared.
    orvex::set_file_step_hook(current_rule == nullptr ? nullptr : &StepRule::follow);
}

int StepRule::follow(orvex::FileStep step, const std::filesystem::path& path)
{
    return current_rule == nullptr ? 0 : current_rule->rule_(step, path);
}

StepEnd run_killed_after(int steps, const std::function<bool()>& work, const StepRule::Rule& also)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        int taken = 0;
        // taken counts the steps seen, and the step whose index equals steps is killed before it
        // runs: steps 0 dies at the very first step.
        const StepRule rule([&](orvex::FileStep step, const std::filesystem::path& path) {
            if (taken++ == steps) {
                ::kill(::getpid(), SIGKILL);
            }
            return also ? also(step, path) : 0;
        });
        // _exit: the child must not run the test program's exit handlers.
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    // A failed fork or wait is reported as failed.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
        ADD_FAILURE() << "no child for the step run";
        return StepEnd::failed;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        return StepEnd::killed;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? StepEnd::done : StepEnd::failed;
}

int kill_after_each_step(const std::function<void()>& prepare, const std::function<bool()>& work,
                         const std::function<void(int steps, StepEnd end)>& check, int limit,
                         const StepRule::Rule& also)
{
    for (int steps = 0; steps < limit; ++steps) {
        prepare();
        const StepEnd end = run_killed_after(steps, work, also);
        check(steps, end);
        // A child that is not killed took fewer steps than this count, so the loop stops. With
        // three steps, runs 0 to 2 are killed, run 3 finishes, and 4 is returned.
        if (end != StepEnd::killed) {
            return steps + 1;
        }
    }
    ADD_FAILURE() << "still killed after " << limit << " steps";
    return limit;
}

} // namespace kv3test
