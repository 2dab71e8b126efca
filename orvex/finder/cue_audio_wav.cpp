#include "orvex/finder/cue_audio_wav.h"

#include "orvex/files/io/fd_io.h"
#include "orvex/files/io/file_handle.h"
#include "orvex/files/io/part_file.h"
#include "orvex/files/io/whole_file.h"
#include "orvex/finder/cue_sheet.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {

namespace {

namespace fs = std::filesystem;

// One CD frame of audio, whatever mode the sheet gives the track.
constexpr std::uint64_t kFrameBytes = 2352;
// Left and right, 16 bits each: a WAV's data is whole frames of these.
constexpr std::uint64_t kSampleFrameBytes = 4;
constexpr std::size_t kStepBytes = std::size_t{1} << 20;
constexpr std::size_t kHeaderBytes = 44;
// The header's RIFF size is the data size + 36 in 32 bits, so more data
// than this would wrap it (4 GiB - 40 is the last whole sample frame).
constexpr std::uint64_t kMostDataBytes = (std::uint64_t{1} << 32) - 40;

// The bytes of one audio track in its source file.
struct Extent {
    std::string source;
    bool sized = false;  // the source's size could be read
    std::uint64_t start = 0;
    std::uint64_t bytes = 0;  // whole sample frames; 0 for an empty track
};

// Where track `at` lies. Its data ends at its file's end, or where the next
// track begins when that one is in the same file: at the next track's INDEX
// 00, so the pregap belongs to neither.
Extent track_extent(const fs::path& sheet_folder, const std::vector<CueTrack>& tracks, std::size_t at)
{
    const CueTrack& track = tracks[at];
    Extent extent;
    extent.source = (sheet_folder / track.file).string();
    std::error_code ec;
    const std::uint64_t size = fs::file_size(extent.source, ec);
    if (ec) {
        return extent;
    }
    extent.sized = true;
    extent.start = static_cast<std::uint64_t>(track.index01) * kFrameBytes;
    std::uint64_t end = size;
    if (at + 1 < tracks.size() && tracks[at + 1].file == track.file) {
        const CueTrack& next = tracks[at + 1];
        end = std::min(end, static_cast<std::uint64_t>(next.index00 >= 0 ? next.index00 : next.index01) * kFrameBytes);
    }
    if (extent.start < end) {
        extent.bytes = (end - extent.start) / kSampleFrameBytes * kSampleFrameBytes;
    }
    return extent;
}

// A track's number names its file: only the 99 numbers of a CD, each once,
// or one track would overwrite another's file.
bool claim_number(int number, std::bitset<100>& claimed)
{
    if (number < 1 || number > 99 || claimed[static_cast<std::size_t>(number)]) {
        return false;
    }
    claimed[static_cast<std::size_t>(number)] = true;
    return true;
}

std::array<unsigned char, kHeaderBytes> wav_header(std::uint32_t data_bytes)
{
    std::array<unsigned char, kHeaderBytes> header{};
    std::size_t at = 0;
    const auto text = [&](const char (&word)[5]) {
        for (int i = 0; i < 4; ++i) {
            header[at++] = static_cast<unsigned char>(word[i]);
        }
    };
    const auto number = [&](std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i) {
            header[at++] = static_cast<unsigned char>(value >> (8 * i));
        }
    };
    text("RIFF");
    number(data_bytes + 36, 4);
    text("WAVE");
    text("fmt ");
    number(16, 4);      // the format chunk's length
    number(1, 2);       // PCM
    number(2, 2);       // channels
    number(44100, 4);   // samples a second
    number(176400, 4);  // bytes a second
    number(4, 2);       // bytes a sample frame
    number(16, 2);      // bits a sample
    text("data");
    number(data_bytes, 4);
    return header;
}

// Reads all `size` bytes at `offset`; false on an error or an early end.
bool read_at(int fd, unsigned char* into, std::size_t size, std::uint64_t offset)
{
    while (size > 0) {
        const ssize_t got = ::pread(fd, into, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        into += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

enum class Outcome { written, failed, cancelled };

// What one conversion carries from track to track.
struct Run {
    fs::path output_folder;
    const std::function<bool(std::uint64_t, std::uint64_t)>& progress;
    std::string& error;
    std::uint64_t copied = 0;
    std::uint64_t total = 0;
    std::vector<unsigned char> buffer = std::vector<unsigned char>(kStepBytes);
};

Outcome write_track(Run& run, int number, const Extent& extent)
{
    // Not a FIFO put in the source's place since its size was read: that
    // would wait for ever.
    FileHandle source(::open(extent.source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat kind {};
    if (!source.is_open() || ::fstat(source.get(), &kind) != 0 || !S_ISREG(kind.st_mode)) {
        run.error = "cannot read " + extent.source;
        return Outcome::failed;
    }
    const std::string name = (number < 10 ? "track0" : "track") + std::to_string(number) + ".wav";
    const std::string target = (run.output_folder / name).string();
    const std::string part = target + ".part";
    FileHandle out(open_new_part(part, target));
    const auto fail = [&](const std::string& message) {
        out.close();
        ::unlink(part.c_str());
        run.error = message;
        return Outcome::failed;
    };
    if (!out.is_open()) {
        run.error = "cannot write " + target;
        return Outcome::failed;
    }
    const auto header = wav_header(static_cast<std::uint32_t>(extent.bytes));
    if (!write_whole(out.get(), header.data(), header.size())) {
        return fail("cannot write " + target);
    }
    for (std::uint64_t done = 0; done < extent.bytes;) {
        const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(extent.bytes - done, kStepBytes));
        if (!read_at(source.get(), run.buffer.data(), step, extent.start + done)) {
            return fail("cannot read " + extent.source);
        }
        if (!write_whole(out.get(), run.buffer.data(), step)) {
            return fail("cannot write " + target);
        }
        done += step;
        run.copied += step;
        if (run.progress && !run.progress(run.copied, run.total)) {
            out.close();
            ::unlink(part.c_str());
            return Outcome::cancelled;
        }
    }
    std::error_code ec;
    if (!out.close() || !rename_part_into_place(part, target, ec)) {
        return fail("cannot write " + target);
    }
    return Outcome::written;
}

} // namespace

int cue_audio_to_wav(const std::string& cue_path, const std::string& output_folder,
                     const std::function<void(int, std::uint64_t)>& on_track, std::string& error,
                     const std::function<bool(std::uint64_t, std::uint64_t)>& progress)
{
    std::vector<CueTrack> tracks;
    if (!parse_cue(cue_path, tracks, error)) {
        return -1;
    }
    // A folder that cannot be made shows as each track's "cannot write".
    std::error_code ec;
    fs::create_directories(output_folder, ec);

    const fs::path sheet_folder = fs::path(cue_path).parent_path();
    Run run{output_folder, progress, error};
    std::bitset<100> claimed;
    for (std::size_t at = 0; at < tracks.size(); ++at) {
        if (tracks[at].audio && claim_number(tracks[at].number, claimed)) {
            const Extent extent = track_extent(sheet_folder, tracks, at);
            if (extent.bytes <= kMostDataBytes) {
                run.total += extent.bytes;
            }
        }
    }

    int written = 0;
    claimed.reset();
    for (std::size_t at = 0; at < tracks.size(); ++at) {
        const CueTrack& track = tracks[at];
        if (!track.audio) {
            continue;
        }
        if (!claim_number(track.number, claimed)) {
            error = "bad track number " + std::to_string(track.number);
            continue;
        }
        // Read again: the source may have changed while the total was made.
        const Extent extent = track_extent(sheet_folder, tracks, at);
        if (!extent.sized) {
            error = "cannot read " + extent.source;
            continue;
        }
        if (extent.bytes == 0) {
            continue;
        }
        if (extent.bytes > kMostDataBytes) {
            error = "track " + std::to_string(track.number) + " is too long for a WAV file";
            continue;
        }
        const Outcome outcome = write_track(run, track.number, extent);
        if (outcome == Outcome::cancelled) {
            return written;
        }
        if (outcome == Outcome::written) {
            ++written;
            if (on_track) {
                on_track(track.number, extent.bytes);
            }
        }
    }
    return written;
}

} // namespace orvex
