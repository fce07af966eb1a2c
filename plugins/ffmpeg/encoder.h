// The encoding core the FFmpeg writers share: one output file made with libavformat, a video stream fed
// from BGRA pictures through libswscale and an audio stream fed from 16-bit stereo 44,100 Hz blocks through
// libswresample and an audio FIFO. Which container, codecs and formats is decided by the writer's family.
#pragma once

#include <cstdint>
#include <string>

#include "writer_options.h"

struct AVAudioFifo;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwrContext;
struct SwsContext;

namespace corvex::ffw {

/// What one make asks of the encoder.
struct EncoderSettings {
  std::string path;
  bool video = false;
  bool audio = false;
  int width = 0;
  int height = 0;
  double frames_per_second = 0;
  std::string title;
  std::string author;
  std::string copyright;
  std::string comment;
};

class MediaEncoder {
 public:
  MediaEncoder() = default;
  ~MediaEncoder();
  MediaEncoder(const MediaEncoder&) = delete;
  MediaEncoder& operator=(const MediaEncoder&) = delete;

  /// Creates the file and writes its header. On failure nothing stays open and a file this call created is
  /// removed again.
  bool Open(Family family, const WriterOptions& options, const EncoderSettings& settings);
  bool IsOpen() const { return format_ != nullptr; }

  /// One picture of `width` × `height` BGRA pixels, rows `row_length` pixels apart, shown from `time_ms`.
  bool WriteVideo(std::int32_t time_ms, const std::uint8_t* pixels, int width, int height, int row_length);
  /// `frames` stereo sample frames following the previous block without a gap.
  bool WriteAudio(std::int32_t time_ms, const std::int16_t* samples, int frames);

  /// Flushes the encoders, writes the trailer and closes the file. False when any of that failed or an
  /// earlier write had; true when nothing was open.
  bool Close();

 private:
  bool OpenVideo(Family family, const WriterOptions& options, const EncoderSettings& settings);
  bool OpenAudio(Family family, const WriterOptions& options);
  /// Takes `time_ms` as the start of the file when it is the first time given since Open.
  void NoteTime(std::int32_t time_ms);
  bool EnsureConverted(int samples);
  /// Encodes whole frames from the FIFO; with `tail` also what is left, as a short or padded last frame.
  bool EncodeFifo(bool tail);
  bool Send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame);
  void Release();

  AVFormatContext* format_ = nullptr;
  AVPacket* packet_ = nullptr;
  bool header_written_ = false;
  bool failed_ = false;
  bool have_first_time_ = false;
  std::int32_t first_time_ms_ = 0;

  AVCodecContext* video_ = nullptr;
  AVStream* video_stream_ = nullptr;
  AVFrame* picture_ = nullptr;
  SwsContext* scaler_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::int64_t last_video_pts_ = 0;
  std::int64_t frame_ticks_ = 1;

  AVCodecContext* audio_ = nullptr;
  AVStream* audio_stream_ = nullptr;
  AVFrame* sound_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVAudioFifo* fifo_ = nullptr;
  int audio_frame_size_ = 0;
  bool short_last_frame_ = false;
  std::int64_t audio_samples_sent_ = 0;
  std::int64_t audio_first_pts_ = 0;
  std::uint8_t* converted_[8] = {};
  int converted_capacity_ = 0;
};

}  // namespace corvex::ffw
