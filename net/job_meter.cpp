/*
 * Turns named progress reports into a bar fraction, a status line and a detail line for one job.
 * Reports go through bytes or stage, which find the part by name, make it current (closing earlier
 * parts and resetting the per-part speed state) and record a byte sample. status only reads the
 * parts, samples and byte times. Byte parts are weighed by size when every size is known and by
 * count otherwise, and left-out parts drop out of every total.
 */
#include "net/job_meter.h"

#include "orvex/text/saturating.h"
#include "startup/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace sdlfe {

namespace {

constexpr const char* separator = " \xC2\xB7 ";  // a blank, a middle dot, a blank

std::string printed(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

std::string megabytes_text(std::uint64_t bytes)
{
    // Decimal megabytes: below 10 one decimal is shown, from 10 up none, so 12,345,678 bytes read
    // "12 MB".
    const double megabytes = static_cast<double>(bytes) / 1e6;
    return printed(megabytes < 10 ? "%.1f MB" : "%.0f MB", megabytes);
}

std::string speed_text(double bytes_per_second)
{
    if (bytes_per_second < 1e6) {
        return printed("%.0f KB/s", bytes_per_second / 1000);
    }
    return printed("%.1f MB/s", bytes_per_second / 1e6);
}

std::string time_left_text(double seconds)
{
    // Rounded to whole minutes: 90 s gives "about 2 min left", and 3,660 s gives 61 minutes,
    // printed as "about 1 h 1 min left".
    if (seconds < 60) {
        return "less than a minute left";
    }
    // Kept in doubles so that any huge estimate prints instead of overflowing.
    const double minutes = std::round(seconds / 60);
    if (minutes < 60) {
        return "about " + printed("%.0f", minutes) + " min left";
    }
    const double hours = std::floor(minutes / 60);
    const double rest = minutes - hours * 60;
    std::string text = "about " + printed("%.0f", hours) + " h";
    if (rest != 0) {
        text += " " + printed("%.0f", rest) + " min";
    }
    return text + " left";
}

JobMeter::JobMeter(std::string label_, std::vector<Item> items) : label(std::move(label_))
{
    parts.reserve(items.size());
    for (Item& item : items) {
        Part part;
        part.name = std::move(item.name);
        part.text = std::move(item.text);
        part.size = item.size;
        part.setup = item.setup;
        parts.push_back(std::move(part));
    }
}

// Linear search by name; with duplicate names the first part wins, and -1 means no such part,
// which every caller treats as a report to ignore.
int JobMeter::find(const std::string& name) const
{
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool JobMeter::counted(const std::string& name) const
{
    const int index = find(name);
    return index >= 0 && !parts[index].left_out;
}

void JobMeter::leave_out(const std::string& name, std::string note_)
{
    const int index = find(name);
    // Unknown or already left-out parts are ignored, so a second call keeps the first note.
    if (index < 0 || parts[index].left_out) {
        return;
    }
    parts[index].left_out = true;
    parts[index].done = 0;
    note = std::move(note_);
    // Once left out, its bytes vanish from done_bytes and total_bytes; the samples are dropped so
    // that this fall is not measured as speed, and first_byte_time restarts the starting period.
    samples.clear();
    first_byte_time = -1;
}

void JobMeter::finish(const std::string& name)
{
    const int index = find(name);
    if (index < 0 || parts[index].left_out) {
        return;
    }
    Part& part = parts[index];
    part.finished = true;
    part.done = std::max(part.done, part.size);
    part.fraction = 1;
}

std::uint64_t JobMeter::total_bytes() const
{
    std::uint64_t total = 0;
    for (const Part& part : parts) {
        if (!part.left_out && !part.setup) {
            // Setting-up parts carry no bytes; the sum saturates instead of wrapping.
            total = orvex::add_saturated(total, part.size);
        }
    }
    return total;
}

std::uint64_t JobMeter::done_bytes() const
{
    std::uint64_t done = 0;
    for (const Part& part : parts) {
        if (!part.left_out && !part.setup) {
            // A part of known size counts at most its size; one of unknown size counts whatever it
            // reported.
            done = orvex::add_saturated(done, part.size > 0 ? std::min(part.done, part.size) : part.done);
        }
    }
    return done;
}

void JobMeter::make_current(int index, double time)
{
    if (index == current) {
        return;
    }
    // Moving on closes every earlier part, even one whose last report was short.
    for (int i = 0; i < index; ++i) {
        if (!parts[i].left_out) {
            parts[i].finished = true;
            parts[i].done = std::max(parts[i].done, parts[i].size);
        }
    }
    current = index;
    parts[index].started = true;
    stage_text.clear();
    note.clear();
    samples.clear();
    first_byte_time = -1;
    last_byte_time = time;
}

void JobMeter::take_sample(double time)
{
    const std::uint64_t done = done_bytes();
    // The first sample of a part only sets a baseline; a change against the previous sample marks
    // when bytes moved, including a count that went down.
    if (!samples.empty() && done != samples.back().bytes) {
        if (first_byte_time < 0) {
            first_byte_time = time;
        }
        last_byte_time = time;
    }
    samples.push_back({time, done});
    const double window = sdlfe::own::setting(sdlfe::own::SettingId::bar_speed_seconds);
    // Keeps at least two samples and drops the oldest only while the next one is still outside the
    // window, so the span reaches back at least the window. With a window of 5, samples at 0, 2, 4
    // and 6, and a new one at 8, the sample at 0 goes and 2 stays in front, a span of 6.
    while (samples.size() > 2 && samples[1].time <= time - window) {
        samples.pop_front();
    }
}

void JobMeter::bytes(const std::string& name, std::uint64_t done, double time)
{
    const int index = find(name);
    if (index < 0 || parts[index].left_out) {
        return;
    }
    make_current(index, time);
    stage_text.clear();
    parts[index].done = done;
    take_sample(time);
}

void JobMeter::stage(const std::string& name, std::string text, double fraction, double time)
{
    const int index = find(name);
    if (index < 0 || parts[index].left_out) {
        return;
    }
    make_current(index, time);
    stage_text = std::move(text);
    Part& part = parts[index];
    if (part.setup) {
        // NaN would poison the bar; read it as no progress.
        part.fraction = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
    } else if (part.size > 0) {
        // A byte part reporting a later stage has all its bytes; one of unknown size keeps its
        // last count.
        part.done = part.size;
    }
    take_sample(time);
}

JobMeter::Status JobMeter::status(double time) const
{
    using sdlfe::own::SettingId;
    using sdlfe::own::setting;

    Status result;

    bool has_setup = false;
    double setup_fraction = 0;
    int byte_parts = 0;
    int byte_parts_done = 0;
    bool all_sizes = true;
    for (const Part& part : parts) {
        if (part.left_out) {
            continue;
        }
        if (part.setup) {
            has_setup = true;
            setup_fraction = part.finished ? 1 : part.fraction;  // the last one counts
        } else {
            ++byte_parts;
            if (part.finished || (part.size > 0 && part.done >= part.size)) {
                ++byte_parts_done;
            }
            if (part.size == 0) {
                all_sizes = false;
            }
        }
    }
    const std::uint64_t total = total_bytes();
    const std::uint64_t done = done_bytes();
    // Sizes are known only when every counted byte part has one; a single unknown size makes the
    // bar count finished parts and hides speed and time left.
    const bool sizes_known = total > 0 && all_sizes;

    if (parts.empty()) {
        result.fraction = 1;
    } else {
        const double setup_share = has_setup ? setting(SettingId::bar_setup_share) : 0;
        double byte_fraction = 1;
        if (sizes_known) {
            byte_fraction = static_cast<double>(done) / static_cast<double>(total);
        } else if (byte_parts > 0) {
            byte_fraction = static_cast<double>(byte_parts_done) / byte_parts;
        }
        // With a setup share of 0.2, half the bytes done and setup finished: 0.8 × 0.5 + 0.2 × 1 =
        // 0.6.
        result.fraction = std::clamp((1 - setup_share) * byte_fraction + setup_share * setup_fraction, 0.0, 1.0);
    }

    // A left-out current part gives no detail and no setting-up text.
    const Part* now = current >= 0 && !parts[current].left_out ? &parts[current] : nullptr;

    result.line = label + ": ";
    if (!stage_text.empty()) {
        result.line += stage_text;
    } else if (now != nullptr && now->setup) {
        result.line += "setting up";
    } else {
        if (sizes_known) {
            const std::string done_text = megabytes_text(done);
            // Drops the " MB" of the first count, so 12 and 345 MB read "12 of 345 MB".
            result.line += done_text.substr(0, done_text.size() - 3) + " of " + megabytes_text(total);
        } else {
            result.line += megabytes_text(done);
        }
        // Waiting wins over speed once no byte has moved for the set number of seconds since the
        // last change or part switch.
        if (last_byte_time >= 0 && time - last_byte_time >= setting(SettingId::bar_waiting_seconds)) {
            result.line += std::string(separator) + "waiting for the server...";
        } else if (sizes_known) {
            double speed = 0;
            double span = 0;
            if (samples.size() >= 2) {
                span = samples.back().time - samples.front().time;
                // Signed: a report may lower the count, which is no speed at all.
                const double gained =
                    static_cast<double>(samples.back().bytes) - static_cast<double>(samples.front().bytes);
                speed = span > 0 ? gained / span : 0;
            }
            // Speed and time left stay hidden until bytes have moved for the starting period and
            // the window shows a positive rate, so time left is never divided by a zero or
            // negative speed.
            const bool starting = first_byte_time < 0 ||
                                  time - first_byte_time < setting(SettingId::bar_starting_seconds) ||
                                  samples.size() < 2 || !(span > 0) || !(speed > 0);
            if (starting) {
                result.line += std::string(separator) + "starting...";
            } else {
                result.line += std::string(separator) + speed_text(speed) + separator +
                               time_left_text(static_cast<double>(total - done) / speed);
            }
        }
    }

    if (!note.empty()) {
        result.detail = note;
    } else if (now != nullptr) {
        if (now->setup) {
            result.detail = now->text.empty() ? "setting up" : now->text;
        } else {
            result.detail = now->text;
            if (now->size > 0) {
                result.detail += " (" + megabytes_text(now->size) + ")";
            }
        }
    }
    return result;
}

}  // namespace sdlfe
