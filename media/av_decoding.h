// Decoding through FFmpeg for the AVI and movie readers: a container file opened safely, the pictures of one
// video stream drawn into a Surface at source times, and the sound of one audio stream cut into one-second
// PCM blocks. Each track owns a container instance of its own, so pictures and sound keep independent read
// positions and neither has to hold the other's packets.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "media/readers.h"
#include "model/media_parts.h"
#include "platform/surface.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct AVStream;
struct SwrContext;
struct SwsContext;

namespace corvex::av {

/// How long one open, frame read or sound read may take before the file is treated as unreadable: a damaged
/// file must not stall the worker, yet a slow disk or a long key-frame distance still fits.
inline constexpr std::chrono::milliseconds kOperationBudget{10000};

/// A media file opened by FFmpeg: only regular files, read through our own I/O so that no URL protocol is
/// ever involved and no demuxer opens further files on the file's behalf; probing is bounded.
class Container {
 public:
  /// Opens `path` and reads its stream information; nullptr when it is no regular file or FFmpeg cannot read
  /// it.
  static std::unique_ptr<Container> Open(const std::string& path);
  ~Container();
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  AVFormatContext* Format() const { return format_; }
  /// The demuxer's short name ("avi", "mov,mp4,m4a,3gp,3g2,mj2", "png_pipe", …).
  const char* FormatName() const;
  AVStream* Stream(int index) const;
  /// Makes the demuxer skip every stream but `stream` (it then need not even read their data).
  void KeepOnly(int stream);
  /// The next packet of `stream` into `packet` (which must be empty); false at the end or after repeated read
  /// failures.
  bool ReadPacket(int stream, AVPacket* packet);
  /// Moves the read position to the key frame at or before `timestamp` (in the stream's time base).
  bool Seek(int stream, std::int64_t timestamp);
  /// Starts the time budget of one operation; reads fail once it is spent.
  void StartBudget() { deadline_ = std::chrono::steady_clock::now() + kOperationBudget; }

 private:
  Container() = default;
  static int ReadBytes(void* opaque, std::uint8_t* buffer, int size);
  static std::int64_t SeekBytes(void* opaque, std::int64_t offset, int whence);
  static int Interrupted(void* opaque);
  bool Expired() const { return std::chrono::steady_clock::now() >= deadline_; }

  std::FILE* file_ = nullptr;
  std::int64_t file_size_ = 0;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  std::chrono::steady_clock::time_point deadline_;
};

/// The decoder of one stream of a container: packets in, frames out, with seeking.
class StreamDecoder {
 public:
  /// Opens the stream's decoder with `threads` decoding threads; nullptr when FFmpeg has none for it.
  static std::unique_ptr<StreamDecoder> Open(std::unique_ptr<Container> container, int stream, int threads);
  ~StreamDecoder();
  StreamDecoder(const StreamDecoder&) = delete;
  StreamDecoder& operator=(const StreamDecoder&) = delete;

  Container& Source() { return *container_; }
  AVStream* Stream() const;
  AVCodecContext* Codec() const { return codec_; }
  /// The next frame into `frame`; false at the end of the stream or when the data cannot be decoded at all.
  /// Packets the decoder rejects are skipped.
  bool Next(AVFrame* frame);
  /// True when the stream has another packet for the decoder (read ahead and kept, not lost).
  bool MorePackets();
  /// Seeks to the key frame at or before `timestamp` and forgets what the decoder held.
  bool Seek(std::int64_t timestamp);
  /// Packets of the stream read so far.
  std::int64_t PacketsRead() const { return packets_read_; }

 private:
  StreamDecoder() = default;

  std::unique_ptr<Container> container_;
  int stream_ = -1;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  bool packet_pending_ = false;  ///< packet_ holds a packet the decoder has not taken yet
  bool draining_ = false;        ///< the end of the stream has been signalled to the decoder
  std::int64_t packets_read_ = 0;
};

/// Picks a decoder thread count: the reader setting when positive, else a few threads (a project holds many
/// clips, each with its own decoder).
int DecoderThreads(const ReaderSettings& settings);

/// The pictures of one video stream, drawn into a surface of the stream's frame size.
///
/// A picture is shown from its presentation time until the next one's: the frame for source time t is the
/// one whose interval [pts_i, pts_i+1) holds t. Source time is measured from the stream's first presentation
/// time, so a stream whose timestamps start at 1.4 s (MPEG transport streams) shows its first frame at 0.
class VideoTrack {
 public:
  /// Opens the decoder, makes the surface and decodes the first picture; nullptr when any of that fails or the
  /// frame size is not one a surface can have.
  static std::unique_ptr<VideoTrack> Open(std::unique_ptr<Container> container, int stream, int threads);
  ~VideoTrack();
  VideoTrack(const VideoTrack&) = delete;
  VideoTrack& operator=(const VideoTrack&) = delete;

  Surface* FrameSurface() { return surface_.get(); }
  /// True when the stream holds a single picture (a still picture, not a movie).
  bool SinglePicture() const { return single_picture_; }
  /// Draws the picture shown at `t` ms; false (the surface unchanged) when it cannot be decoded.
  bool ReadFrame(std::int32_t t);
  void AddActivity(ReaderActivity& activity) const;

 private:
  VideoTrack() = default;
  /// Decodes the next picture into ahead_; false at the end of the stream.
  bool DecodeAhead();
  /// Starts decoding again from the key frame at or before `target`, or from the start when that lands late.
  bool SeekTo(std::int64_t target);
  /// Decodes on until current_ holds the last picture at or before `target`.
  void AdvanceTo(std::int64_t target);
  bool Draw(const AVFrame* frame);
  /// True when continuing to decode from where we are reaches `target` sooner than a seek would.
  bool CloserThanKeyFrame(std::int64_t target) const;

  std::unique_ptr<StreamDecoder> decoder_;
  std::unique_ptr<Surface> surface_;
  AVFrame* current_ = nullptr;  ///< the last decoded picture at or before the last time read
  AVFrame* ahead_ = nullptr;    ///< the decoded picture after it, when decoded
  bool has_current_ = false;
  bool has_ahead_ = false;
  bool ended_ = false;  ///< the decoder has given its last picture
  std::int64_t current_pts_ = 0;
  std::int64_t ahead_pts_ = 0;
  std::int64_t first_pts_ = 0;  ///< presentation time of the stream's first picture: source time 0
  std::int64_t last_decoded_pts_ = 0;
  bool has_decoded_ = false;
  std::int64_t frame_ticks_ = 1;    ///< a picture's duration in stream ticks, for pictures without timestamps
  std::int64_t seek_distance_ = 0;  ///< how far ahead (ticks) a read seeks instead of decoding on
  std::int64_t drawn_pts_ = 0;      ///< the picture in the surface
  bool drawn_ = false;
  std::int32_t last_time_ = 0;
  bool last_ok_ = false;
  bool single_picture_ = false;
  SwsContext* scaler_ = nullptr;
  int scaler_width_ = 0;  ///< the pictures the scaler was made for
  int scaler_height_ = 0;
  int scaler_format_ = -1;
  int scaler_colorspace_ = -1;
  int scaler_range_ = -1;
  ReaderActivity activity_;
};

/// The sound of one audio stream as one-second blocks of a PCM format of 8 or 16 bits.
///
/// The block of second k holds samples [k R, (k + 1) R) of the decoded stream (R the block's samples per
/// second), counted from the stream's first presentation time, with silence past the end. Reading on from one
/// block to the next decodes on; decoded samples beyond a block wait in a carry-over for the next one, so
/// nothing is dropped or repeated.
class AudioTrack {
 public:
  /// Opens the decoder and decodes the first frame; nullptr when that fails.
  static std::unique_ptr<AudioTrack> Open(std::unique_ptr<Container> container, int stream, int threads);
  ~AudioTrack();
  AudioTrack(const AudioTrack&) = delete;
  AudioTrack& operator=(const AudioTrack&) = delete;

  /// The sample rate and channel count of the decoded sound.
  int DecodedRate() const;
  int DecodedChannels() const;
  /// Sets the format blocks are delivered in (usable PCM), preparing the converter and the block; false when
  /// the converter cannot be made.
  bool Deliver(const PcmFormat& format);
  /// The block of the second that holds `t` ms; nullptr for t < 0 or past the end of the sound.
  const std::uint8_t* ReadBlock(std::int32_t t);
  std::size_t BlockBytes() const { return block_.size(); }
  void AddActivity(ReaderActivity& activity) const;

 private:
  AudioTrack() = default;
  bool ConfigureConverter(const AVFrame* frame);
  /// Converts frame_ into the carry-over, placing it in the stream.
  bool TakeFrame();
  /// Decodes and converts the next frame; false at the end of the stream.
  bool Refill();
  std::int64_t PositionOf(const AVFrame* frame) const;
  bool SeekTo(std::int64_t sample);
  void Consume(std::int64_t samples);

  std::unique_ptr<StreamDecoder> decoder_;
  AVFrame* frame_ = nullptr;
  SwrContext* converter_ = nullptr;
  int converter_rate_ = 0;
  int converter_format_ = -1;
  std::uint64_t converter_layout_ = 0;
  int converter_channels_ = 0;
  PcmFormat format_;
  int decoded_rate_ = 0;
  int decoded_channels_ = 0;
  int rate_ = 0;          ///< samples per second delivered
  int sample_bytes_ = 0;  ///< bytes per sample frame delivered
  std::uint8_t silence_ = 0;
  std::vector<std::uint8_t> block_;
  std::vector<std::uint8_t> carry_;  ///< converted samples not yet delivered
  std::size_t carry_first_ = 0;      ///< first waiting sample in carry_
  std::int64_t carry_count_ = 0;     ///< samples waiting
  std::int64_t carry_position_ = 0;  ///< stream position of the first waiting sample (or the next one)
  bool positioned_ = false;          ///< carry_position_ is known
  bool ended_ = false;
  std::int64_t first_pts_ = 0;    ///< presentation time of the first decoded sample: position 0
  std::int64_t granule_ = 0;      ///< samples per frame for codecs whose frames all have one length
  std::int64_t last_block_ = -1;  ///< the second the block holds
  ReaderActivity activity_;
};

/// A reader built from FFmpeg tracks: the AVI reader and the movie reader.
class TrackSource : public MediaSource {
 public:
  TrackSource(Kind kind, std::unique_ptr<VideoTrack> video, std::unique_ptr<AudioTrack> audio, const PcmFormat& format,
              std::int32_t length_ms, double length_seconds);

  Kind SourceKind() const override { return kind_; }
  bool HasVideo() const override { return video_ != nullptr; }
  bool HasAudio() const override { return audio_ != nullptr; }
  std::int32_t LengthMs() const override { return length_ms_; }
  double LengthSeconds() const override { return length_seconds_; }
  Surface* FrameSurface() override { return video_ ? video_->FrameSurface() : nullptr; }
  bool ReadFrame(std::int32_t t) override { return video_ && video_->ReadFrame(t); }
  const PcmFormat& AudioFormat() const override { return format_; }
  std::size_t AudioBlockBytes() const override { return audio_ ? audio_->BlockBytes() : 0; }
  const std::uint8_t* ReadAudio(std::int32_t t) override { return audio_ ? audio_->ReadBlock(t) : nullptr; }
  ReaderActivity Activity() const;

 private:
  Kind kind_;
  std::unique_ptr<VideoTrack> video_;
  std::unique_ptr<AudioTrack> audio_;
  PcmFormat format_;
  std::int32_t length_ms_;
  double length_seconds_;
};

/// Milliseconds of a duration in seconds, truncated and kept within 0 … INT32_MAX.
std::int32_t ClampedMs(double seconds);

}  // namespace corvex::av
