#include "rm_encoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace corvex::rm {

namespace {

constexpr AVRational kMilliseconds{1, 1000};
/// The encoders' own lines (rate-control warnings for small audiences, errors the engine reports through its
/// results anyway) are moved below the levels that FFmpeg prints by default: a make prints nothing of them.
constexpr int kEncoderLogOffset = AV_LOG_DEBUG - AV_LOG_ERROR;
/// What RealVideo 2.0 takes: whole blocks of 4 × 4 pixels.
constexpr int kCodecBlock = 4;
/// A RealMedia data packet holds at most this many bytes of one frame.
constexpr int kLargestPacket = 65535;

// The total bit rate of each audience, in audience-number order: what the connection carries with room to
// spare (28K modems ≈ 20 kbit/s … 512K lines ≈ 450 kbit/s).
constexpr std::array<int, 9> kAudienceRate = {20000, 34000, 45000, 80000, 100000, 150000, 225000, 350000, 450000};

// The AC-3 bit rates, in bits per second; 32 kbit/s is the least the format has for stereo sound.
constexpr std::array<int, 16> kAc3Rates = {32000,  40000,  48000,  56000,  64000,  80000,  96000,  112000,
                                           128000, 160000, 192000, 224000, 256000, 320000, 384000, 448000};
// The sound's share of the bit rate beside pictures, in percent, by kind of sound: speech needs the least,
// stereo music the most.
constexpr std::array<int, 4> kAudioShare = {25, 30, 35, 45};

/// How the pictures are encoded for each video quality.
struct QualityProfile {
  int key_frame_seconds;  ///< a key frame at least this often
  int qmin;
  int qmax;
  int macroblock_decision;  ///< FF_MB_DECISION_*
};
// Normal; smooth motion spends fewer bits on fine detail so that every frame gets its share; a sharp image
// keeps the quantiser low and decides macroblocks by rate and distortion; a slide show changes seldom, so
// key frames can be far apart and the bits go into each still.
constexpr std::array<QualityProfile, 4> kQuality = {{{5, 2, 31, FF_MB_DECISION_SIMPLE},
                                                     {10, 4, 31, FF_MB_DECISION_SIMPLE},
                                                     {5, 2, 20, FF_MB_DECISION_RD},
                                                     {20, 2, 31, FF_MB_DECISION_RD}}};

const AVChannelLayout kStereo = AV_CHANNEL_LAYOUT_STEREO;

int ClampIndex(int value, int count, int fallback) {
  return value >= 0 && value < count ? value : fallback;
}

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

/// Repeats the last column and row of a plane's `width` × `height` area out to `full_width` × `full_height`.
void PadPlane(std::uint8_t* plane, int pitch, int width, int height, int full_width, int full_height) {
  if (width <= 0 || height <= 0) return;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = plane + static_cast<std::ptrdiff_t>(y) * pitch;
    std::memset(row + width, row[width - 1], static_cast<std::size_t>(full_width - width));
  }
  const std::uint8_t* last = plane + static_cast<std::ptrdiff_t>(height - 1) * pitch;
  for (int y = height; y < full_height; ++y) {
    std::memcpy(plane + static_cast<std::ptrdiff_t>(y) * pitch, last, static_cast<std::size_t>(full_width));
  }
}

}  // namespace

int AudienceBitRate(int audience) {
  return kAudienceRate[static_cast<std::size_t>(ClampIndex(audience, static_cast<int>(kAudienceRate.size()), 1))];
}

int AudioBitRate(int audience, int audio_content, bool with_video) {
  const int total = AudienceBitRate(audience);
  const int share = kAudioShare[static_cast<std::size_t>(ClampIndex(audio_content, 4, 2))];
  const int budget = with_video ? static_cast<int>(static_cast<long long>(total) * share / 100) : total;
  int chosen = kAc3Rates.front();
  for (int rate : kAc3Rates) {
    if (rate <= budget) chosen = rate;
  }
  return chosen;
}

int CodecSize(int size, bool crop) {
  if (crop && size >= kCodecBlock) return size / kCodecBlock * kCodecBlock;
  return (size + kCodecBlock - 1) / kCodecBlock * kCodecBlock;
}

RmEncoder::~RmEncoder() {
  Abandon();
}

bool RmEncoder::Fail(const std::string& why) {
  if (error_.empty()) error_ = why;
  failed_ = true;
  return false;
}

bool RmEncoder::Open(const EncoderSetup& setup, std::string& error) {
  Abandon();
  setup_ = setup;
  error_.clear();
  failed_ = false;
  have_first_time_ = false;
  header_written_ = false;
  audio_samples_sent_ = 0;
  last_video_pts_ = -1;
  const auto fail = [&](const std::string& why) {
    Fail(why);
    error = error_;
    Abandon();
    return false;
  };
  if (setup.path.empty()) return fail("no output file was named");
  if (!setup.video && !setup.audio) return fail("neither pictures nor sound are enabled");
  if (setup.video && (setup.width <= 0 || setup.height <= 0 || !(setup.frames_per_second > 0))) {
    return fail("the picture size or frame rate is not set");
  }
  if (setup.audio &&
      (setup.channels < 1 || setup.channels > 2 || setup.bits_per_sample != 16 || setup.sample_rate <= 0)) {
    return fail("the sound must be 16-bit mono or stereo");
  }
  if (avformat_alloc_output_context2(&format_, nullptr, "rm", nullptr) < 0 || !format_) {
    return fail("this FFmpeg has no RealMedia muxer");
  }
  packet_ = av_packet_alloc();
  if (!packet_) return fail("out of memory");
  if (setup.video && !OpenVideo()) return fail(error_.empty() ? "the RealVideo encoder did not open" : error_);
  if (setup.audio && !OpenAudio()) return fail(error_.empty() ? "the AC-3 encoder did not open" : error_);
  if (setup.write_description) {
    const std::pair<const char*, const std::string*> tags[] = {{"title", &setup.title},
                                                               {"author", &setup.author},
                                                               {"copyright", &setup.copyright},
                                                               {"comment", &setup.comment}};
    for (const auto& [key, value] : tags) {
      if (!value->empty() && av_dict_set(&format_->metadata, key, value->c_str(), 0) < 0) {
        return fail("out of memory");
      }
    }
  }
  // "file:" keeps a colon in the name from being read as the name of another protocol.
  const std::string url = "file:" + setup.path;
  std::error_code ec;
  // Only a file this run made is taken away again after a failure.
  created_file_ = !std::filesystem::exists(setup.path, ec);
  const int opened = avio_open(&format_->pb, url.c_str(), AVIO_FLAG_WRITE);
  if (opened < 0) return fail("cannot create " + setup.path + ": " + AvError(opened));
  file_opened_ = true;
  const int header = avformat_write_header(format_, nullptr);
  if (header < 0) return fail("cannot write the file's header: " + AvError(header));
  header_written_ = true;
  started_ = std::chrono::steady_clock::now();
  return true;
}

bool RmEncoder::OpenVideo() {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_RV20);
  if (!codec) return Fail("this FFmpeg has no RealVideo 2.0 encoder");
  video_ = avcodec_alloc_context3(codec);
  if (!video_) return Fail("out of memory");
  coded_width_ = CodecSize(setup_.width, setup_.crop_to_codec_size);
  coded_height_ = CodecSize(setup_.height, setup_.crop_to_codec_size);
  const AVRational rate = av_d2q(setup_.frames_per_second, 1000000);
  const QualityProfile& quality = kQuality[static_cast<std::size_t>(ClampIndex(setup_.video_quality, 4, 0))];
  const int total = AudienceBitRate(setup_.audience);
  const int audio = setup_.audio ? AudioBitRate(setup_.audience, setup_.audio_content, true) : 0;
  // Small audiences cannot carry AC-3 and pictures within their rate; the pictures keep a usable minimum.
  const int bit_rate = std::max(total - audio, total / 2);

  video_->log_level_offset = kEncoderLogOffset;
  video_->codec_type = AVMEDIA_TYPE_VIDEO;
  video_->width = coded_width_;
  video_->height = coded_height_;
  video_->pix_fmt = AV_PIX_FMT_YUV420P;
  video_->time_base = av_inv_q(rate);
  video_->framerate = rate;
  video_->bit_rate = bit_rate;
  video_->gop_size = std::max(1, static_cast<int>(std::lround(setup_.frames_per_second * quality.key_frame_seconds)));
  video_->qmin = quality.qmin;
  video_->qmax = quality.qmax;
  video_->mb_decision = quality.macroblock_decision;
  if (!setup_.variable_bit_rate) {
    // Held near the target: the rate-control buffer also keeps a frame well inside one data packet.
    video_->rc_max_rate = bit_rate * 2;
    video_->rc_buffer_size = std::clamp(bit_rate * 2, 64000, 8 * (kLargestPacket - 4096));
  }
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int opened = avcodec_open2(video_, codec, nullptr);
  if (opened < 0) return Fail("the RealVideo encoder refused its settings: " + AvError(opened));
  video_stream_ = avformat_new_stream(format_, nullptr);
  if (!video_stream_) return Fail("out of memory");
  if (avcodec_parameters_from_context(video_stream_->codecpar, video_) < 0) return Fail("out of memory");
  video_stream_->time_base = video_->time_base;
  video_stream_->avg_frame_rate = rate;
  video_stream_->r_frame_rate = rate;

  return true;
}

bool RmEncoder::OpenAudio() {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AC3);
  if (!codec) return Fail("this FFmpeg has no AC-3 encoder");
  audio_ = avcodec_alloc_context3(codec);
  if (!audio_) return Fail("out of memory");
  audio_->log_level_offset = kEncoderLogOffset;
  audio_->codec_type = AVMEDIA_TYPE_AUDIO;
  audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
  audio_->sample_rate = 44100;
  audio_->time_base = AVRational{1, 44100};
  audio_->bit_rate = AudioBitRate(setup_.audience, setup_.audio_content, setup_.video);
  if (av_channel_layout_copy(&audio_->ch_layout, &kStereo) < 0) return Fail("out of memory");
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int opened = avcodec_open2(audio_, codec, nullptr);
  if (opened < 0) return Fail("the AC-3 encoder refused its settings: " + AvError(opened));
  audio_stream_ = avformat_new_stream(format_, nullptr);
  if (!audio_stream_) return Fail("out of memory");
  if (avcodec_parameters_from_context(audio_stream_->codecpar, audio_) < 0) return Fail("out of memory");
  audio_stream_->time_base = audio_->time_base;

  sound_ = av_frame_alloc();
  if (!sound_) return Fail("out of memory");
  sound_->format = audio_->sample_fmt;
  sound_->sample_rate = audio_->sample_rate;
  sound_->nb_samples = audio_->frame_size;
  if (av_channel_layout_copy(&sound_->ch_layout, &kStereo) < 0) return Fail("out of memory");
  if (av_frame_get_buffer(sound_, 0) < 0) return Fail("out of memory");
  AVChannelLayout in_layout;
  av_channel_layout_default(&in_layout, setup_.channels);
  AVChannelLayout out_layout = kStereo;
  const int made = swr_alloc_set_opts2(&resampler_, &out_layout, audio_->sample_fmt, audio_->sample_rate, &in_layout,
                                       AV_SAMPLE_FMT_S16, setup_.sample_rate, 0, nullptr);
  av_channel_layout_uninit(&in_layout);
  if (made < 0 || !resampler_ || swr_init(resampler_) < 0) return Fail("the sound converter did not open");
  fifo_ = av_audio_fifo_alloc(audio_->sample_fmt, 2, audio_->frame_size * 4);
  if (!fifo_) return Fail("out of memory");
  return true;
}

void RmEncoder::NoteTime(std::uint32_t time_ms) {
  // The file starts at 0 whatever project time the first sample has.
  if (have_first_time_) return;
  have_first_time_ = true;
  first_time_ms_ = time_ms;
}

void RmEncoder::Pace(std::uint32_t time_ms) {
  if (!setup_.real_time) return;
  std::this_thread::sleep_until(started_ + std::chrono::milliseconds(time_ms - first_time_ms_));
}

void FrameFree::operator()(AVFrame* frame) const {
  av_frame_free(&frame);
}

bool RmEncoder::ConvertPicture(const std::uint8_t* data, std::size_t size, PictureFrame& picture,
                               std::string& error) const {
  if (!video_) {
    error = "the pictures are not enabled";
    return false;
  }
  const std::size_t pixel_bytes = setup_.four_byte_pixels ? 4 : 3;
  const std::size_t row_bytes = static_cast<std::size_t>(setup_.width) * pixel_bytes;
  if (!data || size < row_bytes * static_cast<std::size_t>(setup_.height)) {
    error = "a picture is smaller than the frame size";
    return false;
  }
  if (!picture) picture.reset(av_frame_alloc());
  // A buffer the encoder still holds a reference to is left to it; the picture gets a new one (without
  // copying the old contents, which are all written below).
  if (picture && (!picture->buf[0] || !av_frame_is_writable(picture.get()))) {
    av_frame_unref(picture.get());
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = coded_width_;
    picture->height = coded_height_;
    if (av_frame_get_buffer(picture.get(), 0) < 0) av_frame_unref(picture.get());
  }
  if (!picture || !picture->buf[0]) {
    error = "out of memory";
    return false;
  }
  std::uint8_t* const out[3] = {picture->data[0], picture->data[1], picture->data[2]};
  const int out_pitch[3] = {picture->linesize[0], picture->linesize[1], picture->linesize[2]};
  // Bottom-up rows are read top down by starting at the last row and stepping back.
  const int used_height = std::min(setup_.height, coded_height_);
  const std::uint8_t* top =
      setup_.rows_top_down ? data : data + row_bytes * static_cast<std::size_t>(setup_.height - 1);
  const std::ptrdiff_t pitch =
      setup_.rows_top_down ? static_cast<std::ptrdiff_t>(row_bytes) : -static_cast<std::ptrdiff_t>(row_bytes);
  // The picture is converted at its own size (or the cropped size) into the top left of the coded
  // picture; padding, when needed, repeats the edges after that.
  const int used_width = std::min(setup_.width, coded_width_);
  BgrToYuv420(top, pitch, static_cast<int>(pixel_bytes), used_width, used_height, out, out_pitch);
  if (used_width < coded_width_ || used_height < coded_height_) {
    PadPlane(out[0], out_pitch[0], used_width, used_height, coded_width_, coded_height_);
    for (int plane = 1; plane < 3; ++plane) {
      PadPlane(out[plane], out_pitch[plane], (used_width + 1) / 2, (used_height + 1) / 2, coded_width_ / 2,
               coded_height_ / 2);
    }
  }
  return true;
}

bool RmEncoder::EncodePicture(AVFrame* picture, std::uint32_t time_ms) {
  if (!video_ || failed_ || !picture) return false;
  NoteTime(time_ms);
  if (time_ms < first_time_ms_) return Fail("a picture came before the first");
  Pace(time_ms);
  std::int64_t pts = av_rescale_q_rnd(static_cast<std::int64_t>(time_ms - first_time_ms_), kMilliseconds,
                                      video_->time_base, AV_ROUND_NEAR_INF);
  if (pts <= last_video_pts_) pts = last_video_pts_ + 1;
  last_video_pts_ = pts;
  picture->pts = pts;
  return Send(video_, video_stream_, picture);
}

bool RmEncoder::WriteVideo(const std::uint8_t* data, std::size_t size, std::uint32_t time_ms) {
  if (!video_ || failed_) return false;
  std::string error;
  if (!ConvertPicture(data, size, picture_, error)) return Fail(error);
  return EncodePicture(picture_.get(), time_ms);
}

bool RmEncoder::WriteAudio(const std::uint8_t* data, std::size_t size, std::uint32_t time_ms) {
  if (!audio_ || failed_) return false;
  const std::size_t frame_bytes = static_cast<std::size_t>(setup_.channels) * 2;
  if ((!data && size > 0) || size % frame_bytes != 0) return Fail("a sound block is not whole samples");
  NoteTime(time_ms);
  Pace(time_ms);
  const int samples = static_cast<int>(size / frame_bytes);
  if (samples == 0) return true;
  const int room = swr_get_out_samples(resampler_, samples);
  if (room > converted_capacity_) {
    av_freep(&converted_[0]);
    if (av_samples_alloc(converted_, nullptr, 2, room, audio_->sample_fmt, 0) < 0) return Fail("out of memory");
    converted_capacity_ = room;
  }
  const std::uint8_t* in[1] = {data};
  const int converted = swr_convert(resampler_, converted_, room, in, samples);
  if (converted < 0) return Fail("the sound could not be converted");
  if (av_audio_fifo_write(fifo_, reinterpret_cast<void**>(converted_), converted) < converted) {
    return Fail("out of memory");
  }
  return EncodeFifo(false);
}

bool RmEncoder::EncodeFifo(bool tail) {
  const int frame_size = audio_->frame_size;
  while (true) {
    const int available = av_audio_fifo_size(fifo_);
    if (available <= 0 || (available < frame_size && !tail)) return true;
    if (av_frame_make_writable(sound_) < 0) return Fail("out of memory");
    const int take = std::min(available, frame_size);
    if (av_audio_fifo_read(fifo_, reinterpret_cast<void**>(sound_->data), take) < take) {
      return Fail("the sound could not be buffered");
    }
    // AC-3 frames are all the same length: the last one is filled up with silence.
    if (take < frame_size) {
      av_samples_set_silence(sound_->data, take, frame_size - take, 2, audio_->sample_fmt);
    }
    sound_->nb_samples = frame_size;
    sound_->pts = audio_samples_sent_;
    audio_samples_sent_ += take;
    if (!Send(audio_, audio_stream_, sound_)) return false;
  }
}

bool RmEncoder::Send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
  if (avcodec_send_frame(codec, frame) < 0) return Fail("the encoder refused a frame");
  while (true) {
    const int received = avcodec_receive_packet(codec, packet_);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
    if (received < 0) return Fail("the encoder failed: " + AvError(received));
    if (packet_->size > kLargestPacket) {
      av_packet_unref(packet_);
      return Fail("a picture needs more than the 64 KB a RealMedia packet holds; choose a lower video quality");
    }
    av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
    packet_->stream_index = stream->index;
    const int written = av_interleaved_write_frame(format_, packet_);
    if (written < 0) return Fail("cannot write to the file: " + AvError(written));
  }
}

bool RmEncoder::Close() {
  if (!format_) return !failed_;
  bool ok = !failed_ && header_written_;
  if (ok && audio_) ok = EncodeFifo(true) && Send(audio_, audio_stream_, nullptr);
  if (ok && video_) ok = Send(video_, video_stream_, nullptr);
  if (ok) {
    const int trailer = av_write_trailer(format_);
    if (trailer < 0) ok = Fail("cannot finish the file: " + AvError(trailer));
  }
  if (ok) {
    // The muxer marks every file as savable and for perfect play; the clip's own choices replace that.
    AVIOContext* io = format_->pb;
    const int flags = (setup_.allow_saving ? 1 : 0) | (setup_.perfect_play ? 2 : 0) | (setup_.live_broadcast ? 4 : 0);
    // The file header is 18 bytes; the properties header's flags are its last field, 48 bytes into it.
    constexpr std::int64_t kFlagsAt = 18 + 48;
    if (avio_seek(io, kFlagsAt, SEEK_SET) == kFlagsAt) {
      avio_wb16(io, flags);
      avio_flush(io);
    }
    if (io->error < 0) ok = Fail("cannot finish the file: " + AvError(io->error));
  }
  if (avio_closep(&format_->pb) < 0 && ok) ok = Fail("cannot close the file");
  if (!ok) {
    Abandon();
    return false;
  }
  Release();
  file_opened_ = false;
  return true;
}

void RmEncoder::Abandon() {
  const bool remove = file_opened_ && created_file_;
  if (format_ && format_->pb) avio_closep(&format_->pb);
  Release();
  file_opened_ = false;
  if (remove) {
    std::error_code ec;
    std::filesystem::remove(setup_.path, ec);
  }
}

void RmEncoder::Release() {
  avcodec_free_context(&video_);
  avcodec_free_context(&audio_);
  picture_.reset();
  av_frame_free(&sound_);
  swr_free(&resampler_);
  if (fifo_) av_audio_fifo_free(fifo_);
  fifo_ = nullptr;
  av_freep(&converted_[0]);
  converted_capacity_ = 0;
  av_packet_free(&packet_);
  if (format_) avformat_free_context(format_);
  format_ = nullptr;
  video_stream_ = nullptr;
  audio_stream_ = nullptr;
}

}  // namespace corvex::rm
