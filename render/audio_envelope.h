// "Get Audio Envelope" (Parts 2.6 and 3.2): the sound of an arrangement's current clip, heard through the audio
// mixer in steps of 15 ms, becomes the key frames of the arrangement's envelope.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvex {

class Clip;

/// The step between two keys, in ms, and what the mixer renders for each: 2,646 bytes of 16-bit stereo at
/// 44,100 Hz, of which the first 1,323 samples are measured.
inline constexpr std::int32_t kEnvelopeStepMs = 15;
inline constexpr std::size_t kEnvelopeStepBytes = 2646;
inline constexpr std::size_t kEnvelopeMeasuredSamples = 1323;

/// The loudness of `clip` over the 15 ms from parent time `parent_time`: the clip is given that time, the mixer
/// renders its sound into a zeroed buffer, and the largest absolute value of the first 1,323 samples is scaled
/// by 1/32,768 (0 … 1). The clip keeps that time. Runs on the interface thread while the worker is held.
double SoundPeak(Clip& clip, std::int32_t parent_time);

/// For the arrangement's current clip, at every 15 ms from its start to its end (start ≤ t < start + length, in
/// the arrangement's time): a key of the arrangement's envelope at t whose value is the sound's peak mapped
/// linearly into the envelope's range (minimum + peak × (maximum − minimum)); then Full Range. The keys are
/// added to those the envelope holds, as pending changes that Undo removes. The worker is held meanwhile, the
/// window shows the wait cursor, and every clip gets its time back. False when the arrangement has no current
/// clip with sound, or while a make or a playback runs.
bool GetAudioEnvelope(Clip& arrangement);

}  // namespace corvex
