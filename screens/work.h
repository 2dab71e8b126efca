#ifndef SCREENS_WORK_H
#define SCREENS_WORK_H

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sdlfe::own {

// What a background job reports.
struct Progress {
    std::string stage;     // what is being done, in the player's words
    double fraction = 0;   // 0 to 1 over the whole job; 0 means unknown
    std::string detail;    // a second line, often empty
};

// What a background job returns.
struct Result {
    bool ok = false;
    bool canceled = false;
    std::string message;
    std::string detail;
    std::vector<std::string> words;
    std::string place;
};

} // namespace sdlfe::own

namespace sdlfe {

// The one background job of the launcher. The job thread writes its progress
// and result under `mutex`; the main thread reads them under it.
struct Work {
    std::thread thread;
    std::mutex mutex;
    own::Progress last_progress;
    own::Result result;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    // Upper case, as the work screen shows it.
    std::string title;
    std::string part;
    std::string setup_part;
    std::atomic<std::uint64_t> bytes{0};
    // 0 not fed, 1 sized (bytes), 2 unsized (stage only), 3 setup share.
    std::atomic<int> meter_mode{0};
    int kind = 0;
};

Work* new_work();
// Cancels the job, waits for its thread and frees the record; null is fine.
void delete_work(Work* work);

} // namespace sdlfe

#endif
