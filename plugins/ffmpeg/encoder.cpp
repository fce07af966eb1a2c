#include "encoder.h"

#include <cstring>
#include <filesystem>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace corvex::ffw {

namespace {

constexpr int kInputRate = 44100;
constexpr AVRational kMilliseconds{1, 1000};

/// The container and codecs of one family.
struct Profile {
  const char* muxer;
  const char* video_codec;
  AVPixelFormat pixel_format;
  const char* audio_codec;
  AVSampleFormat sample_format;
  int sample_rate;
  /// Whether video timestamps count whole frames (1/fps) rather than milliseconds; see StreamTimeBase.
  bool frame_time_base;
};

Profile ProfileOf(Family family) {
  switch (family) {
    case Family::kMp4H264: return {"mp4", "libx264", AV_PIX_FMT_YUV420P, "aac", AV_SAMPLE_FMT_FLTP, kInputRate, true};
    case Family::kWebmVp9:
      return {"webm", "libvpx-vp9", AV_PIX_FMT_YUV420P, "libopus", AV_SAMPLE_FMT_FLT, 48000, false};
    case Family::kFfv1Flac: break;
  }
  // FFV1 takes the composed BGRA frames as they are, alpha included.
  return {"matroska", "ffv1", AV_PIX_FMT_BGRA, "flac", AV_SAMPLE_FMT_S16, kInputRate, false};
}

/// The make's frame rate as a fraction (30000/1001 stays exact).
AVRational RateOf(double fps) {
  return av_d2q(fps, 1000000);
}

/// Matroska and WebM store every timestamp in milliseconds whatever the stream asks for, so the frame
/// times go in as they come, and the frame rate reaches readers as the track's default frame length. The
/// MP4 muxer keeps the stream's own clock and readers work the average rate out of the frame count and
/// the duration: in milliseconds the last frame ends on a rounded millisecond, so 90 frames at 30 fps
/// report 90000/2999. Counting whole frames instead (time base 1/fps, the frame number rounded from the
/// time) makes every sample exactly one frame long and ffprobe reports fps itself. The rounding is never
/// near half a frame since the make's times are off the frame grid by less than a millisecond, and a
/// guard keeps the numbers rising.
AVRational StreamTimeBase(const Profile& profile, AVRational rate) {
  if (profile.frame_time_base) return av_inv_q(rate);
  return kMilliseconds;
}

const AVChannelLayout kStereo = AV_CHANNEL_LAYOUT_STEREO;

}  // namespace

MediaEncoder::~MediaEncoder() {
  Release();
}

bool MediaEncoder::Open(Family family, const WriterOptions& options, const EncoderSettings& settings) {
  Close();
  namespace fs = std::filesystem;
  std::error_code ec;
  const bool existed = fs::exists(settings.path, ec);
  const auto fail = [&]() {
    Release();
    // Only a file this call made is taken away: the name may be a device or someone else's file.
    if (!existed && fs::is_regular_file(settings.path, ec)) fs::remove(settings.path, ec);
    return false;
  };
  if (settings.path.empty() || (!settings.video && !settings.audio)) return false;
  if (settings.video && (settings.width <= 0 || settings.height <= 0 || !(settings.frames_per_second > 0))) {
    return false;
  }

  const Profile profile = ProfileOf(family);
  if (avformat_alloc_output_context2(&format_, nullptr, profile.muxer, nullptr) < 0 || !format_) return fail();
  packet_ = av_packet_alloc();
  if (!packet_) return fail();
  failed_ = false;
  have_first_time_ = false;
  header_written_ = false;

  if (settings.video && !OpenVideo(family, options, settings)) return fail();
  if (settings.audio && !OpenAudio(family, options)) return fail();

  const std::pair<const char*, const std::string*> tags[] = {{"title", &settings.title},
                                                             {"artist", &settings.author},
                                                             {"copyright", &settings.copyright},
                                                             {"comment", &settings.comment}};
  for (const auto& [key, value] : tags) {
    if (!value->empty() && av_dict_set(&format_->metadata, key, value->c_str(), 0) < 0) return fail();
  }

  // "file:" keeps a colon in the name from being read as the name of another protocol.
  const std::string url = "file:" + settings.path;
  // The MP4 muxer opens the file again by this name to move the index to the front (+faststart).
  format_->url = av_strdup(url.c_str());
  if (!format_->url) return fail();
  if (avio_open(&format_->pb, url.c_str(), AVIO_FLAG_WRITE) < 0) return fail();
  AVDictionary* muxer_options = nullptr;
  if (family == Family::kMp4H264) av_dict_set(&muxer_options, "movflags", "+faststart", 0);
  const int header = avformat_write_header(format_, &muxer_options);
  av_dict_free(&muxer_options);
  if (header < 0) return fail();
  header_written_ = true;
  return true;
}

bool MediaEncoder::OpenVideo(Family family, const WriterOptions& options, const EncoderSettings& settings) {
  const Profile profile = ProfileOf(family);
  const AVCodec* codec = avcodec_find_encoder_by_name(profile.video_codec);
  if (!codec) return false;
  video_ = avcodec_alloc_context3(codec);
  if (!video_) return false;
  width_ = settings.width;
  height_ = settings.height;
  const bool subsampled = profile.pixel_format == AV_PIX_FMT_YUV420P;
  // 4:2:0 needs even sizes (x264 refuses odd ones); an odd picture gets its last column or row repeated.
  video_->width = subsampled ? (width_ + 1) & ~1 : width_;
  video_->height = subsampled ? (height_ + 1) & ~1 : height_;
  video_->pix_fmt = profile.pixel_format;
  video_->sample_aspect_ratio = AVRational{1, 1};
  const AVRational rate = RateOf(settings.frames_per_second);
  if (rate.num <= 0 || rate.den <= 0) return false;
  video_->framerate = rate;
  video_->time_base = StreamTimeBase(profile, rate);
  video_->thread_count = 0;  // the encoders pick their own number of threads
  if (subsampled) {
    // libswscale converts with the BT.601 matrix into limited range; say so, so players decode alike.
    video_->colorspace = AVCOL_SPC_SMPTE170M;
    video_->color_range = AVCOL_RANGE_MPEG;
  }
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // One frame's nominal length in the stream's clock: 1 in frames, 1000/fps rounded in milliseconds.
  frame_ticks_ = av_rescale_q_rnd(1, av_inv_q(rate), video_->time_base, AV_ROUND_NEAR_INF);
  if (frame_ticks_ < 1) frame_ticks_ = 1;

  AVDictionary* codec_options = nullptr;
  const std::string crf = std::to_string(options.quality());
  switch (family) {
    case Family::kMp4H264:
      av_dict_set(&codec_options, "crf", crf.c_str(), 0);
      av_dict_set(&codec_options, "preset", options.speed().c_str(), 0);
      break;
    case Family::kWebmVp9:
      // A bit rate of 0 with a CRF is libvpx's constant quality mode.
      video_->bit_rate = 0;
      av_dict_set(&codec_options, "crf", crf.c_str(), 0);
      av_dict_set(&codec_options, "cpu-used", options.speed().c_str(), 0);
      av_dict_set(&codec_options, "row-mt", "1", 0);
      av_dict_set(&codec_options, "deadline", "good", 0);
      break;
    case Family::kFfv1Flac: {
      const Ffv1Layout& layout = options.layout();
      video_->level = layout.level;
      video_->slices = layout.slices;
      video_->thread_type = FF_THREAD_SLICE;
      av_dict_set(&codec_options, "slicecrc", layout.slice_crc ? "1" : "0", 0);
      break;
    }
  }
  const int opened = avcodec_open2(video_, codec, &codec_options);
  av_dict_free(&codec_options);
  if (opened < 0) return false;

  video_stream_ = avformat_new_stream(format_, nullptr);
  if (!video_stream_) return false;
  if (avcodec_parameters_from_context(video_stream_->codecpar, video_) < 0) return false;
  video_stream_->time_base = video_->time_base;
  video_stream_->avg_frame_rate = rate;
  video_stream_->r_frame_rate = rate;

  picture_ = av_frame_alloc();
  if (!picture_) return false;
  picture_->format = video_->pix_fmt;
  picture_->width = video_->width;
  picture_->height = video_->height;
  if (av_frame_get_buffer(picture_, 0) < 0) return false;
  if (profile.pixel_format != AV_PIX_FMT_BGRA) {
    scaler_ = sws_getContext(width_, height_, AV_PIX_FMT_BGRA, width_, height_, profile.pixel_format,
                             SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!scaler_) return false;
  }
  last_video_pts_ = -1;
  return true;
}

bool MediaEncoder::OpenAudio(Family family, const WriterOptions& options) {
  const Profile profile = ProfileOf(family);
  const AVCodec* codec = avcodec_find_encoder_by_name(profile.audio_codec);
  if (!codec) return false;
  audio_ = avcodec_alloc_context3(codec);
  if (!audio_) return false;
  audio_->sample_fmt = profile.sample_format;
  audio_->sample_rate = profile.sample_rate;
  if (av_channel_layout_copy(&audio_->ch_layout, &kStereo) < 0) return false;
  audio_->time_base = AVRational{1, profile.sample_rate};
  if (options.HasAudioBitRate()) audio_->bit_rate = static_cast<std::int64_t>(options.audio_kbps()) * 1000;
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(audio_, codec, nullptr) < 0) return false;

  audio_stream_ = avformat_new_stream(format_, nullptr);
  if (!audio_stream_) return false;
  if (avcodec_parameters_from_context(audio_stream_->codecpar, audio_) < 0) return false;
  audio_stream_->time_base = audio_->time_base;

  // AAC and Opus take frames of one fixed length; FLAC takes any, and gets its own block size.
  const bool variable = (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
  audio_frame_size_ = (audio_->frame_size > 0 && !variable) ? audio_->frame_size : 4608;
  short_last_frame_ = (codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0 || variable;
  sound_ = av_frame_alloc();
  if (!sound_) return false;
  sound_->format = audio_->sample_fmt;
  sound_->sample_rate = audio_->sample_rate;
  sound_->nb_samples = audio_frame_size_;
  if (av_channel_layout_copy(&sound_->ch_layout, &kStereo) < 0) return false;
  if (av_frame_get_buffer(sound_, 0) < 0) return false;
  fifo_ = av_audio_fifo_alloc(audio_->sample_fmt, 2, audio_frame_size_ * 2);
  if (!fifo_) return false;
  if (audio_->sample_fmt != AV_SAMPLE_FMT_S16 || audio_->sample_rate != kInputRate) {
    // FFmpeg 5.1 takes the layouts without const.
    AVChannelLayout out_layout = kStereo;
    AVChannelLayout in_layout = kStereo;
    if (swr_alloc_set_opts2(&resampler_, &out_layout, audio_->sample_fmt, audio_->sample_rate, &in_layout,
                            AV_SAMPLE_FMT_S16, kInputRate, 0, nullptr) < 0 ||
        swr_init(resampler_) < 0) {
      return false;
    }
    // Room for the longest block of a make at the slowest rate; a longer one grows it.
    if (!EnsureConverted(16384)) return false;
  }
  audio_samples_sent_ = 0;
  // Opus starts with a run of samples the decoder throws away, and Matroska says how long it is
  // (CodecDelay), which readers subtract from every block's time. Encoded from 0, the first block would
  // fall before 0 and the muxer of FFmpeg 5.1 would push every stream later to keep the times positive,
  // moving the pictures off 0. Counting from the length of that run puts the first block at 0 and keeps
  // the first real sample at 0 for a reader.
  audio_first_pts_ = family == Family::kWebmVp9 ? audio_->initial_padding : 0;
  return true;
}

void MediaEncoder::NoteTime(std::int32_t time_ms) {
  if (have_first_time_) return;
  have_first_time_ = true;
  first_time_ms_ = time_ms;
}

bool MediaEncoder::WriteVideo(std::int32_t time_ms, const std::uint8_t* pixels, int width, int height, int row_length) {
  if (!video_ || failed_) return false;
  if (!pixels || width != width_ || height != height_ || row_length < width) return false;
  NoteTime(time_ms);
  if (av_frame_make_writable(picture_) < 0) {
    failed_ = true;
    return false;
  }
  const std::uint8_t* source[1] = {pixels};
  const int source_stride[1] = {row_length * 4};
  if (scaler_) {
    if (sws_scale(scaler_, source, source_stride, 0, height_, picture_->data, picture_->linesize) != height_) {
      failed_ = true;
      return false;
    }
    // Only luma can have an uncovered column or row: the chroma planes already round their sizes up.
    std::uint8_t* luma = picture_->data[0];
    const int luma_stride = picture_->linesize[0];
    if (video_->width > width_) {
      for (int y = 0; y < height_; ++y) luma[y * luma_stride + width_] = luma[y * luma_stride + width_ - 1];
    }
    if (video_->height > height_) {
      std::memcpy(luma + height_ * luma_stride, luma + (height_ - 1) * luma_stride,
                  static_cast<std::size_t>(video_->width));
    }
  } else {
    av_image_copy_plane(picture_->data[0], picture_->linesize[0], pixels, source_stride[0], width_ * 4, height_);
  }

  std::int64_t pts = av_rescale_q_rnd(static_cast<std::int64_t>(time_ms) - first_time_ms_, kMilliseconds,
                                      video_->time_base, AV_ROUND_NEAR_INF);
  if (pts <= last_video_pts_) pts = last_video_pts_ + 1;
  last_video_pts_ = pts;
  picture_->pts = pts;
  if (!Send(video_, video_stream_, picture_)) {
    failed_ = true;
    return false;
  }
  return true;
}

bool MediaEncoder::EnsureConverted(int samples) {
  if (samples <= converted_capacity_) return true;
  if (converted_[0]) av_freep(&converted_[0]);
  converted_capacity_ = 0;
  if (av_samples_alloc(converted_, nullptr, 2, samples, audio_->sample_fmt, 0) < 0) return false;
  converted_capacity_ = samples;
  return true;
}

bool MediaEncoder::WriteAudio(std::int32_t time_ms, const std::int16_t* samples, int frames) {
  if (!audio_ || failed_ || frames < 0 || (frames > 0 && !samples)) return false;
  NoteTime(time_ms);
  if (frames == 0) return true;
  bool ok = true;
  if (resampler_) {
    const int most = swr_get_out_samples(resampler_, frames);
    const std::uint8_t* input[1] = {reinterpret_cast<const std::uint8_t*>(samples)};
    int converted = -1;
    if (most >= 0 && EnsureConverted(most)) {
      converted = swr_convert(resampler_, converted_, converted_capacity_, input, frames);
    }
    ok = converted >= 0 && av_audio_fifo_write(fifo_, reinterpret_cast<void**>(converted_), converted) == converted;
  } else {
    void* input[1] = {const_cast<std::int16_t*>(samples)};
    ok = av_audio_fifo_write(fifo_, input, frames) == frames;
  }
  ok = ok && EncodeFifo(false);
  if (!ok) failed_ = true;
  return ok;
}

bool MediaEncoder::EncodeFifo(bool tail) {
  for (;;) {
    const int available = av_audio_fifo_size(fifo_);
    if (available <= 0 || (available < audio_frame_size_ && !tail)) return true;
    if (av_frame_make_writable(sound_) < 0) return false;
    const int take = available < audio_frame_size_ ? available : audio_frame_size_;
    if (av_audio_fifo_read(fifo_, reinterpret_cast<void**>(sound_->data), take) != take) return false;
    int length = take;
    if (take < audio_frame_size_ && !short_last_frame_) {
      // The encoder only takes whole frames: the last is filled up with silence.
      av_samples_set_silence(sound_->data, take, audio_frame_size_ - take, 2, audio_->sample_fmt);
      length = audio_frame_size_;
    }
    sound_->nb_samples = length;
    sound_->pts = audio_first_pts_ + audio_samples_sent_;
    audio_samples_sent_ += length;
    const bool sent = Send(audio_, audio_stream_, sound_);
    sound_->nb_samples = audio_frame_size_;
    if (!sent) return false;
  }
}

bool MediaEncoder::Send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
  if (avcodec_send_frame(codec, frame) < 0) return false;
  for (;;) {
    const int received = avcodec_receive_packet(codec, packet_);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
    if (received < 0) return false;
    // Every frame lasts its nominal length: the last one's length is what ends the file, and not every
    // encoder fills it in.
    if (codec == video_) packet_->duration = frame_ticks_;
    av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
    packet_->stream_index = stream->index;
    // Takes the packet's data whatever the outcome; a failed write of the file shows here.
    if (av_interleaved_write_frame(format_, packet_) < 0) return false;
  }
}

bool MediaEncoder::Close() {
  if (!format_) return true;
  bool ok = !failed_;
  if (header_written_) {
    if (audio_ && ok) {
      if (resampler_) {
        // What the resampler still holds for its filter comes out when it is given no more input.
        const int converted = swr_convert(resampler_, converted_, converted_capacity_, nullptr, 0);
        ok = converted >= 0 && av_audio_fifo_write(fifo_, reinterpret_cast<void**>(converted_), converted) == converted;
      }
      ok = ok && EncodeFifo(true) && Send(audio_, audio_stream_, nullptr);
    }
    if (video_ && ok) ok = Send(video_, video_stream_, nullptr);
    // The trailer is written even after a failure so the muxer lets go of what it holds.
    ok = av_write_trailer(format_) == 0 && ok;
  }
  if (format_->pb) {
    ok = format_->pb->error == 0 && ok;
    ok = avio_closep(&format_->pb) == 0 && ok;
  }
  Release();
  return ok;
}

void MediaEncoder::Release() {
  if (format_ && format_->pb) avio_closep(&format_->pb);
  avformat_free_context(format_);
  format_ = nullptr;
  video_stream_ = nullptr;
  audio_stream_ = nullptr;
  av_packet_free(&packet_);
  avcodec_free_context(&video_);
  avcodec_free_context(&audio_);
  av_frame_free(&picture_);
  av_frame_free(&sound_);
  sws_freeContext(scaler_);
  scaler_ = nullptr;
  swr_free(&resampler_);
  if (fifo_) av_audio_fifo_free(fifo_);
  fifo_ = nullptr;
  if (converted_[0]) av_freep(&converted_[0]);
  converted_capacity_ = 0;
  header_written_ = false;
  failed_ = false;
}

}  // namespace corvex::ffw
