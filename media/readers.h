// The media readers a clip's file is opened with: the AVI reader (AVI files only), the wave reader (PCM wave
// files) and the movie reader (whatever else FFmpeg plays, but not single still pictures). Each returns
// nullptr when it does not accept the file and leaves nothing open.
#pragma once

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

}  // namespace corvex
