#ifndef STARTUP_RUN_LOG_H
#define STARTUP_RUN_LOG_H

#include <memory>
#include <string>

namespace sdlfe {

// Copies everything written to standard output and standard error into a
// log file while it still reaches the terminal. Descriptors 1 and 2 become
// the write ends of two pipes, each drained by a reader thread that writes a
// chunk to the terminal and then writes and flushes it into the file.
class RunLog {
public:
    RunLog();
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // Moves an earlier "<base>.log" in the folder to "<base>.old.log", opens
    // a new "<base>.log" and starts copying. False when the file cannot be
    // opened; nothing is redirected then. Called at most once.
    bool open(const std::string& folder, const std::string& base_name);

    // The log file's path; empty until opened.
    const std::string& file_path() const { return path; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    std::string path;
};

// Whether the platform wants no run log: never here.
bool run_log_off(const std::string& folder, const std::string& base_name);

} // namespace sdlfe

#endif
