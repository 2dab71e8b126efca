/*
 * Turns each files-check target's outcome into words: a progress line, the page's verdict lines
 * with a capped list of names, advice lines, and uncapped log lines. A verdict is chosen in one
 * order: the game's own check when it ran, then no record found, then a record error, then counts
 * of changed and missing files. check_trouble decides which advice lines appear, and the result's
 * label decides which of the two each trouble feeds.
 */
#include "orvex/menu/check/check_lines.h"

#include "orvex/menu/check/check_worker.h"

namespace orvex::sdl {

namespace {

constexpr const char* kIndent = "    ";

std::string more_line(std::size_t more)
{
    return std::string(kIndent) + "and " + std::to_string(more) + " more (the log lists them all)";
}

} // namespace

std::string check_progress_line(const std::string& label, int done, int total)
{
    if (total == 0) {
        return label + "...";
    }
    return label + ": " + std::to_string(done) + " of " + std::to_string(total) + " files";
}

std::vector<CheckLine> check_result_lines(const CheckResult& result, int listed)
{
    const std::string& label = result.label;
    const orvex::FilesCheck& files = result.files;
    // A `listed` of zero or below lists no names, so only the verdict and the "and N more" line
    // appear.
    const std::size_t limit = listed > 0 ? static_cast<std::size_t>(listed) : 0;
    std::vector<CheckLine> lines;
    // When the game's own check stood in, its problems alone decide the verdict, and the record
    // fields are not read.
    if (result.own_check_ran) {
        const std::vector<std::string>& problems = result.own_problems;
        if (problems.empty()) {
            lines.push_back({label + ": as they should be, by the game's own check."
                                 + (result.record_written ? " A record of them is kept now for later checks." : ""),
                             false});
            return lines;
        }
        lines.push_back({label + ": " + std::to_string(problems.size())
                             + (problems.size() == 1 ? " problem" : " problems") + ", by the game's own check.",
                         true});
        // With 5 problems and listed 3, three are shown, and more_line reports the other 2.
        for (std::size_t i = 0; i < problems.size() && i < limit; ++i) {
            lines.push_back({kIndent + problems[i], true});
        }
        if (problems.size() > limit) {
            lines.push_back({more_line(problems.size() - limit), true});
        }
        return lines;
    }
    // Tested before the error, so an error is only reported for a record that was found.
    if (!files.found) {
        lines.push_back({label
                             + ": no record of these files to check them against (a development build, or files "
                               "installed before records were kept).",
                         false});
        return lines;
    }
    if (!files.error.empty()) {
        lines.push_back({label + ": " + files.error + ".", true});
        return lines;
    }
    const std::size_t changed = files.differing.size();
    const std::size_t missing = files.missing.size();
    // A found record with no error and nothing changed or missing is clean, and the matched count
    // is reported.
    if (changed + missing == 0) {
        lines.push_back({label + ": all " + std::to_string(files.matched) + " files are as they were installed.",
                         false});
        return lines;
    }
    std::string verdict = label + ": ";
    // 2 changed and 1 missing give "label: 2 files changed, 1 missing."; 1 missing alone gives
    // "label: 1 missing."
    if (changed > 0) {
        verdict += std::to_string(changed) + (changed == 1 ? " file changed" : " files changed");
    }
    if (changed > 0 && missing > 0) {
        verdict += ", ";
    }
    if (missing > 0) {
        verdict += std::to_string(missing) + " missing";
    }
    lines.push_back({verdict + ".", true});
    // One count spans both lists, so missing names share what the changed names leave of the
    // limit. Limit 3 with 2 changed and 4 missing shows 2 changed, then 1 missing, then "and 3
    // more".
    std::size_t shown = 0;
    for (const std::string& name : files.differing) {
        if (shown++ < limit) {
            lines.push_back({kIndent + name + " (changed)", true});
        }
    }
    for (const std::string& name : files.missing) {
        if (shown++ < limit) {
            lines.push_back({kIndent + name + " (missing)", true});
        }
    }
    if (changed + missing > limit) {
        lines.push_back({more_line(changed + missing - limit), true});
    }
    return lines;
}

// A record not found or a cancelled check is no trouble from the record, however partial; the own
// check's problems count either way.
bool check_trouble(const CheckResult& result)
{
    const orvex::FilesCheck& files = result.files;
    const bool record_trouble = files.found && !files.cancelled
                                && (!files.error.empty() || !files.missing.empty() || !files.differing.empty());
    return record_trouble || !result.own_problems.empty();
}

// Any troubled result whose label is not kGameFilesLabel counts toward the program line. So at
// most two lines come back, the game-files line first.
std::vector<std::string> check_advice(const std::vector<CheckResult>& results, const std::string& game_name)
{
    bool game_files = false;
    bool program = false;
    for (const CheckResult& result : results) {
        if (check_trouble(result)) {
            (result.label == kGameFilesLabel ? game_files : program) = true;
        }
    }
    std::vector<std::string> advice;
    if (game_files) {
        advice.push_back("To put the game files right, GAME FILES' CHANGE installs them again.");
    }
    if (program) {
        advice.push_back("To put the program right, install " + (game_name.empty() ? std::string("the game") : game_name)
                         + " again over this copy, from its release page.");
    }
    return advice;
}

std::vector<std::string> check_log_lines(const CheckResult& result)
{
    const std::string head = "menu: check: " + result.label + ": ";
    const orvex::FilesCheck& files = result.files;
    std::vector<std::string> lines;
    // An own check's summary is followed by one line per problem; the record's name lines are then
    // skipped.
    if (result.own_check_ran) {
        lines.push_back(head + "the game's own check, problems: " + std::to_string(result.own_problems.size())
                        + (result.record_written ? ", record written" : ""));
        for (const std::string& problem : result.own_problems) {
            lines.push_back("menu: check: " + problem);
        }
        return lines;
    }
    // Every record case gets one summary line; the changed and missing name lines below follow it
    // in each case.
    if (files.found && !files.error.empty()) {
        lines.push_back(head + files.error);
    } else if (files.found) {
        lines.push_back(head + std::to_string(files.matched) + " as installed, "
                        + std::to_string(files.differing.size()) + " changed, " + std::to_string(files.missing.size())
                        + " missing");
    } else {
        lines.push_back(head + "no record");
    }
    for (const std::string& name : files.differing) {
        lines.push_back("menu: check: changed: " + name);
    }
    for (const std::string& name : files.missing) {
        lines.push_back("menu: check: missing: " + name);
    }
    return lines;
}

} // namespace orvex::sdl
