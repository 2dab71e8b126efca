#ifndef TESTS_SUPPORT_KILL_AT_STEP_H
#define TESTS_SUPPORT_KILL_AT_STEP_H

#include "orvex/files/file_steps.h"

#include <filesystem>
#include <functional>

namespace kv3test {

// Sets a rule for every file step (rename, removal, write) the code under
// test takes through orvex's step hook, while the object lives. The rule
// sees each step in turn and gives 0 to let it go on or an errno value to
// make it fail with that code.
class StepRule {
public:
    using Rule = std::function<int(orvex::FileStep step, const std::filesystem::path& path)>;
    explicit StepRule(Rule rule);
    ~StepRule();
    StepRule(const StepRule&) = delete;
    StepRule& operator=(const StepRule&) = delete;

private:
    static int follow(orvex::FileStep step, const std::filesystem::path& path);
    Rule rule_;
    StepRule* outer_ = nullptr;
};

// How a child of run_killed_after ended.
enum class StepEnd { killed, done, failed };

// Runs `work` in a forked child that SIGKILLs itself as it is about to take
// file step number `steps` + 1: it dies right after its first `steps` steps,
// as a crash there would leave the disk. `work` gives true for done, false
// for failed; it must not use test assertions (it runs in the child). Every
// step the child takes goes on to `also`, when given, which may make it fail
// (a rule of its own inside `work` would hide the killing one).
StepEnd run_killed_after(int steps, const std::function<bool()>& work, const StepRule::Rule& also = {});

// The crash test of a multi-step change: for steps = 0, 1, 2, ... it calls
// `prepare`, runs `work` killed after that many steps, and hands the step
// count and how the child ended to `check`, until a child is no longer
// killed (or `limit` runs). Gives the number of runs.
int kill_after_each_step(const std::function<void()>& prepare, const std::function<bool()>& work,
                         const std::function<void(int steps, StepEnd end)>& check, int limit = 1000,
                         const StepRule::Rule& also = {});

} // namespace kv3test

#endif
