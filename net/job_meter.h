// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef NET_JOB_METER_H
#define NET_JOB_METER_H

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace sdlfe {

// Turns one background job's progress reports into the bar, the status line
// and the line naming the part being worked on. A job is a list of named
// parts: downloads measured in bytes and setting-up steps measured by a
// fraction. Times are seconds (the SDL tick count / 1000); the caller passes
// them in, so the meter never reads a clock. Main thread only.
class JobMeter {
public:
    struct Item {
        std::string name;    // the key progress reports use
        std::string text;    // the words shown for the part
        std::uint64_t size = 0;  // bytes, 0 when not known
        bool setup = false;  // measured by a fraction, not by bytes
    };

    struct Part {
        std::string name;
        std::string text;
        std::uint64_t size = 0;
        bool setup = false;
        std::uint64_t done = 0;
        bool started = false;
        bool finished = false;
        bool left_out = false;
        double fraction = 0;  // a setting-up part's own progress, 0 to 1
    };

    struct Sample {
        double time = 0;
        std::uint64_t bytes = 0;
    };

    struct Status {
        double fraction = 0;  // the bar, 0 to 1
        std::string line;     // "label: 12 of 345 MB · 1.5 MB/s · about 3 min left"
        std::string detail;   // the part being worked on, or the left-out note
    };

    JobMeter(std::string label, std::vector<Item> items);

    // The part exists and still counts.
    bool counted(const std::string& name) const;
    // The part no longer counts; `note` is shown until the next part begins.
    void leave_out(const std::string& name, std::string note);
    void finish(const std::string& name);

    std::uint64_t total_bytes() const;
    std::uint64_t done_bytes() const;

    // A byte report: `done` is the part's byte count now (it may go down).
    void bytes(const std::string& name, std::uint64_t done, double time);
    // A stage report: a setting-up part's fraction, or a byte part's later
    // stage (its bytes are then complete).
    void stage(const std::string& name, std::string text, double fraction, double time);

    Status status(double time) const;

    std::string label;
    std::vector<Part> parts;
    int current = -1;
    std::string stage_text;
    std::string note;
    std::deque<Sample> samples;
    double first_byte_time = -1;
    double last_byte_time = -1;

private:
    int find(const std::string& name) const;
    void make_current(int index, double time);
    void take_sample(double time);
};

// 9,500,000 -> "9.5 MB", 10,000,000 -> "10 MB" (1 MB is 1,000,000 bytes).
std::string megabytes_text(std::uint64_t bytes);
// 999,999 -> "1000 KB/s", 1,000,000 -> "1.0 MB/s".
std::string speed_text(double bytes_per_second);
// "less than a minute left", "about 2 min left", "about 1 h 1 min left".
std::string time_left_text(double seconds);

}  // namespace sdlfe

#endif
