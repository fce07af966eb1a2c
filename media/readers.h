// The media readers a clip's file is opened with: the AVI reader (AVI files only), the wave reader (PCM wave
// files) and the movie reader (whatever else FFmpeg plays, but not single still pictures). Each returns
// nullptr when it does not accept the file and leaves nothing open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/media_parts.h"

namespace corvex {

/// An AVI file: frames from its first video stream, sound from its first audio stream when the stream's
/// format is usable.
std::unique_ptr<MediaSource> OpenAviReader(const std::string& path);
/// A RIFF WAVE file of PCM sound (8 or 16 bits, 1 or 2 channels).
std::unique_ptr<MediaSource> OpenWavReader(const std::string& path);
/// Any other movie or sound file FFmpeg can play; its sound is delivered as PCM.
std::unique_ptr<MediaSource> OpenMovieReader(const std::string& path);
/// The source of the first reader that takes the file, trying AVI, wave and then any movie; its
/// SourceKind() tells which. nullptr when none takes it.
std::unique_ptr<MediaSource> OpenMediaSource(const std::string& path);

/// How a reader decodes.
struct ReaderSettings {
  int decoder_threads = 0;  ///< threads of each decoder; 0 lets the reader choose
};
/// The movie reader with explicit settings (the benchmark pins decoding to one thread).
std::unique_ptr<MediaSource> OpenMovieReaderWith(const std::string& path, const ReaderSettings& settings);

/// What a reader has done so far, so that tests and benchmarks can tell cheap reads from expensive ones.
struct ReaderActivity {
  std::int64_t pictures_decoded = 0;
  std::int64_t pictures_drawn = 0;  ///< pictures converted into the frame surface
  std::int64_t picture_seeks = 0;
  std::int64_t sound_frames_decoded = 0;
  std::int64_t sound_seeks = 0;
};
/// The activity of a reader opened by the functions above; all zero for the wave reader, which only copies.
ReaderActivity ActivityOf(const MediaSource& source);

}  // namespace corvex
