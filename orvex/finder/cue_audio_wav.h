// Writing the audio tracks of a CD image described by a CUE sheet out as WAV
// files: CD audio is 16-bit stereo PCM at 44,100 Hz, so its bytes are copied
// unchanged behind a 44-byte RIFF/WAVE header.
#ifndef ORVEX_FINDER_CUE_AUDIO_WAV_H
#define ORVEX_FINDER_CUE_AUDIO_WAV_H

#include <cstdint>
#include <functional>
#include <string>

namespace orvex {

// Writes each audio track of the sheet at `cue_path` as "trackNN.wav" (track
// 3 as track03.wav) in `output_folder`, made with its missing parents. A
// track runs from its INDEX 01 to the end of its file, or to the next
// track's INDEX 00 (else INDEX 01) when that track is in the same file, cut
// to whole 4-byte sample frames; an empty one is left out without a word.
// Each file is written as "trackNN.wav.part" and put in place once whole, so
// a WAV of an earlier run stays until its new one is complete, and a failed
// or cancelled track leaves nothing behind.
//
// `on_track` (when set) hears each written track's number and data size.
// `progress` (when set) hears the bytes copied so far over all tracks and
// their total after each step of at most 1 MiB; false cancels, and the
// count written so far is returned with `error` untouched.
//
// Gives the number of WAV files written, or -1 with `error` set to the
// message of parse_cue when the sheet cannot be read. Each failing track
// sets `error` (so it ends with the last one's) and the others go on:
//   "bad track number " N: not 1 to 99, or a number an earlier audio track
//       of the sheet already has;
//   "cannot read " source: its size, or its bytes, could not be read;
//   "track " N " is too long for a WAV file": more than 4 GiB - 40 bytes;
//   "cannot write " output: the WAV could not be made, written or put in
//       place (as for every track when the output folder cannot be made).
int cue_audio_to_wav(const std::string& cue_path, const std::string& output_folder,
                     const std::function<void(int, std::uint64_t)>& on_track, std::string& error,
                     const std::function<bool(std::uint64_t, std::uint64_t)>& progress);

} // namespace orvex

#endif
