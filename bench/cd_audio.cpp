// Writes a 10-minute CD audio track (105,840,000 bytes) from a CUE sheet as
// a WAV file and compares it, in the same run, with sox making the same WAV
// from the same raw data:
//
//   bench_cd_audio [FOLDER]
//
// The track is noise in a fresh folder under FOLDER (default: TMPDIR or
// /tmp), deleted at the end. Both sides read it from the page cache; the
// WAVs of the previous run are removed before each run, untimed. Each side
// runs several times, alternating; the medians count.

#include "bench/support/bench_support.h"
#include "orvex/finder/cue_audio_wav.h"
#include "orvex/files/io/file_text.h"
#include "orvex/files/io/whole_file.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kTrackBytes = 105'840'000;  // 10 minutes at 176,400 bytes a second
constexpr int kRounds = 9;

}  // namespace

int main(int argc, char** argv)
{
    const fs::path top = bench::work_folder(argc, argv, "cd-audio");
    if (top.empty()) {
        return 1;
    }
    const fs::path track = top / "disc.bin";
    const fs::path sheet = top / "disc.cue";
    const fs::path ours_out = top / "ours";
    const fs::path peer_wav = top / "peer.wav";
    std::uint64_t seed = 0x2545f4914f6cdd1dull;
    std::vector<std::uint64_t> block(1 << 17);
    if (!orvex::write_text_file(sheet, "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n") ||
        !bench::write_noise_file(track, kTrackBytes, &seed, &block)) {
        std::fprintf(stderr, "cannot make %s\n", track.c_str());
        fs::remove_all(top);
        return 1;
    }
    std::printf("one track of %llu bytes in %s\n", static_cast<unsigned long long>(kTrackBytes), top.c_str());

    const auto peer = [&] {
        return bench::run_silently({"sox", "-t", "raw", "-r", "44100", "-e", "signed", "-b", "16", "-c", "2", "-L",
                                    track.string(), peer_wav.string()});
    };
    const auto ours = [&] {
        std::string error;
        const int written = orvex::cue_audio_to_wav(sheet.string(), ours_out.string(), {}, error, {});
        if (written != 1) {
            std::fprintf(stderr, "cd audio to wav: %s\n", error.c_str());
        }
        return written == 1;
    };
    const auto settle = [&] {
        std::error_code ec;
        fs::remove(ours_out / "track01.wav", ec);
        fs::remove(peer_wav, ec);
    };

    const bench::Medians medians = bench::interleaved(kRounds, peer, ours, settle);
    bool same = false;
    // The settling before each run removed the other side's WAV.
    if (medians.ok && peer() && ours()) {
        std::string ours_bytes;
        std::string peer_bytes;
        same = orvex::read_whole_file(ours_out / "track01.wav", &ours_bytes) &&
               orvex::read_whole_file(peer_wav, &peer_bytes) && ours_bytes == peer_bytes;
    }
    std::error_code ec;
    fs::remove_all(top, ec);
    if (!medians.ok || !same) {
        std::fprintf(stderr, medians.ok ? "the two WAVs differ\n" : "a run failed\n");
        return 1;
    }
    std::printf("sox: %.3f s, ours: %.3f s (medians of %d)\n", medians.peer, medians.ours, kRounds);
    std::printf("cd audio to wav: %.2f x sox\n", medians.ours / medians.peer);
    return 0;
}
