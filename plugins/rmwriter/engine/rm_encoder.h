// The encoding core of the build engine: RealVideo 2.0 pictures and AC-3 sound written into a RealMedia
// file with libavformat. It takes pictures as packed 3- or 4-byte BGR rows (bottom-up or top-down) and
// sound as interleaved 16-bit PCM, with times in milliseconds.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "picture_convert.h"

struct AVAudioFifo;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwrContext;

namespace corvex::rm {

/// Everything one run of the encoder is set up with.
struct EncoderSetup {
  std::string path;
  bool video = false;
  bool audio = false;

  // The pictures as they arrive.
  int width = 0;
  int height = 0;
  float frames_per_second = 0;
  bool rows_top_down = false;
  bool four_byte_pixels = false;
  /// A size the codec cannot take is cropped down to it rather than padded up by repeating the edges.
  bool crop_to_codec_size = false;

  // The sound as it arrives.
  int channels = 2;
  int sample_rate = 44100;
  int bits_per_sample = 16;

  // How it is encoded.
  int audience = 1;  ///< the fastest audience asked for; decides the bit rate
  int audio_content = 2;
  int video_quality = 0;
  bool variable_bit_rate = false;
  bool real_time = false;

  // What the file says about itself.
  bool write_description = true;
  std::string title;
  std::string author;
  std::string copyright;
  std::string comment;
  bool allow_saving = true;
  bool perfect_play = true;
  bool live_broadcast = false;
};

/// The total bit rate for an audience, in bits per second.
int AudienceBitRate(int audience);
/// The AC-3 bit rate of the sound for an audience and a kind of sound, with or without pictures beside it.
int AudioBitRate(int audience, int audio_content, bool with_video);
/// The size the RealVideo encoder is given for pictures of `size` pixels: a multiple of 4.
int CodecSize(int size, bool crop);

/// Frees an FFmpeg frame and the reference it holds.
struct FrameFree {
  void operator()(AVFrame* frame) const;
};
/// A coded picture's frame, owned where it is converted and handed to the encoder without a copy.
using PictureFrame = std::unique_ptr<AVFrame, FrameFree>;

class RmEncoder {
 public:
  RmEncoder() = default;
  ~RmEncoder();
  RmEncoder(const RmEncoder&) = delete;
  RmEncoder& operator=(const RmEncoder&) = delete;

  /// Creates the file and writes its header; on failure nothing stays open and no file is left behind.
  /// `error` says why.
  bool Open(const EncoderSetup& setup, std::string& error);
  bool IsOpen() const { return format_ != nullptr; }

  /// One picture in the format of the setup, `size` bytes, shown from `time_ms`.
  bool WriteVideo(const std::uint8_t* data, std::size_t size, std::uint32_t time_ms);
  /// The two halves of WriteVideo. Converting reads only what Open set up, so it may run on another thread
  /// than the encoding: `picture` receives the coded picture's 4:2:0 planes, in a buffer of its own when the
  /// encoder still holds the one it had (a null `picture` is made).
  bool ConvertPicture(const std::uint8_t* data, std::size_t size, PictureFrame& picture, std::string& error) const;
  /// Encodes a picture ConvertPicture filled; the encoder takes a reference to its buffer, not a copy.
  bool EncodePicture(AVFrame* picture, std::uint32_t time_ms);
  /// Interleaved 16-bit sound following the previous block without a gap.
  bool WriteAudio(const std::uint8_t* data, std::size_t size, std::uint32_t time_ms);

  /// Flushes the encoders, writes the trailer, sets the file's flags and closes it. False when any of that
  /// failed or an earlier write had, and then the file is removed.
  bool Close();
  /// Closes and removes what was written, as after a failure.
  void Abandon();

  const std::string& error() const { return error_; }

 private:
  bool OpenVideo();
  bool OpenAudio();
  void NoteTime(std::uint32_t time_ms);
  void Pace(std::uint32_t time_ms);
  bool EncodeFifo(bool tail);
  bool Send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame);
  bool Fail(const std::string& why);
  void Release();

  EncoderSetup setup_;
  std::string error_;
  AVFormatContext* format_ = nullptr;
  AVPacket* packet_ = nullptr;
  bool header_written_ = false;
  bool created_file_ = false;
  bool file_opened_ = false;
  bool failed_ = false;
  bool have_first_time_ = false;
  std::uint32_t first_time_ms_ = 0;
  std::chrono::steady_clock::time_point started_;

  AVCodecContext* video_ = nullptr;
  AVStream* video_stream_ = nullptr;
  PictureFrame picture_;
  int coded_width_ = 0;
  int coded_height_ = 0;
  std::int64_t last_video_pts_ = -1;

  AVCodecContext* audio_ = nullptr;
  AVStream* audio_stream_ = nullptr;
  AVFrame* sound_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVAudioFifo* fifo_ = nullptr;
  std::int64_t audio_samples_sent_ = 0;
  std::uint8_t* converted_[2] = {};
  int converted_capacity_ = 0;
};

}  // namespace corvex::rm
