// The state one files check shares between the menu and its worker thread.
#ifndef ORVEX_MENU_CHECK_CHECK_STATE_H
#define ORVEX_MENU_CHECK_CHECK_STATE_H

#include "orvex/checks/files_check.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvex::sdl {

// One thing to check: "The program" or "The game files", and its folder.
struct CheckTarget {
    std::string label;
    std::string folder;
};

// The outcome for one target.
struct CheckResult {
    std::string label;
    orvex::FilesCheck files;
    bool own_check_ran = false;             // the game's own check stood in for the record
    std::vector<std::string> own_problems;  // what the game's own check reported
    bool record_written = false;            // a record was written after a clean own check
};

// Made by the menu for each check and owned by it alone; the worker writes
// under `lock` and sets `done` last.
struct CheckState {
    std::thread thread;
    std::mutex lock;  // over label, current, count_done, count_total and results
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::string label;    // the target in work
    std::string current;  // the name the worker reported last
    int count_done = 0;
    int count_total = 0;
    std::vector<CheckResult> results;  // one per finished target, in target order

    CheckState() = default;
    // Stops the worker and waits for it.
    ~CheckState();
    CheckState(const CheckState&) = delete;
    CheckState& operator=(const CheckState&) = delete;
};

} // namespace orvex::sdl

#endif
