#include "media/av_decoding.h"

#include <emmintrin.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "media/picture_limits.h"
#include "platform/file_io.h"

namespace corvex::av {

namespace {

constexpr int kIoBufferBytes = 64 * 1024;
// FFmpeg's own defaults, stated so that a change of defaults cannot make probing unbounded: at most 5 MB and
// 5 seconds of the file are read to find the streams.
constexpr std::int64_t kProbeBytes = 5'000'000;
constexpr std::int64_t kAnalyzeMicroseconds = 5 * AV_TIME_BASE;
// Enough for any real movie (transport streams carry a few dozen); a damaged file cannot make thousands.
constexpr int kMaxStreams = 64;
// A damaged file may make the demuxer or the decoder fail many times in a row without moving on; after this
// many failures in a row the stream is taken to end there.
constexpr int kMaxFailuresInARow = 32;
constexpr AVRational kMilliseconds{1, 1000};

void QuietLogging() {
  // The readers report failure through their results; FFmpeg's own lines about damaged packets would
  // otherwise be printed for every frame of a damaged movie.
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// Demuxers such as HLS, DASH or concat lists open further files or addresses named inside the file; a
// clip's media is the one file the user picked, so every such request is refused.
int RefuseOtherFiles(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
  return AVERROR(EPERM);
}

// Timestamps beyond this are damage (2^53 ticks of even a 90 kHz clock are three thousand years); keeping
// them out keeps every sum and difference of timestamps far from overflowing.
constexpr std::int64_t kLargestTimestamp = std::int64_t{1} << 53;

std::int64_t TimestampOf(const AVFrame* frame) {
  const std::int64_t t = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
  return t != AV_NOPTS_VALUE && t >= -kLargestTimestamp && t <= kLargestTimestamp ? t : AV_NOPTS_VALUE;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Container

std::unique_ptr<Container> Container::Open(const std::string& path) {
  QuietLogging();
  std::unique_ptr<Container> c(new Container());
  c->file_ = OpenRegularFile(path);
  if (!c->file_) return nullptr;
  struct stat info {};
  if (::fstat(fileno(c->file_), &info) != 0) return nullptr;
  c->file_size_ = info.st_size;
  c->StartBudget();

  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes));
  if (!buffer) return nullptr;
  c->io_ = avio_alloc_context(buffer, kIoBufferBytes, 0, c.get(), &ReadBytes, nullptr, &SeekBytes);
  if (!c->io_) {
    av_free(buffer);
    return nullptr;
  }
  AVFormatContext* format = avformat_alloc_context();
  if (!format) return nullptr;
  format->pb = c->io_;
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
  format->probesize = kProbeBytes;
  format->max_analyze_duration = kAnalyzeMicroseconds;
  format->max_streams = kMaxStreams;
  format->interrupt_callback.callback = &Interrupted;
  format->interrupt_callback.opaque = c.get();
  format->io_open = &RefuseOtherFiles;
  // The path only lends its ending to probing; the bytes come from our own I/O.
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return nullptr;  // frees `format`
  c->format_ = format;
  if (avformat_find_stream_info(format, nullptr) < 0) return nullptr;
  return c;
}

Container::~Container() {
  if (format_) avformat_close_input(&format_);
  if (io_) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
  if (file_) std::fclose(file_);
}

int Container::ReadBytes(void* opaque, std::uint8_t* buffer, int size) {
  auto* c = static_cast<Container*>(opaque);
  if (c->Expired()) return AVERROR_EXIT;
  const std::size_t n = std::fread(buffer, 1, static_cast<std::size_t>(size), c->file_);
  if (n > 0) return static_cast<int>(n);
  if (std::ferror(c->file_)) {
    std::clearerr(c->file_);
    return AVERROR(EIO);
  }
  return AVERROR_EOF;
}

std::int64_t Container::SeekBytes(void* opaque, std::int64_t offset, int whence) {
  auto* c = static_cast<Container*>(opaque);
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) return c->file_size_;
  if (::fseeko(c->file_, static_cast<off_t>(offset), whence) != 0) return AVERROR(errno);
  return ::ftello(c->file_);
}

int Container::Interrupted(void* opaque) {
  return static_cast<Container*>(opaque)->Expired() ? 1 : 0;
}

const char* Container::FormatName() const {
  return format_ && format_->iformat && format_->iformat->name ? format_->iformat->name : "";
}

AVStream* Container::Stream(int index) const {
  if (!format_ || index < 0 || index >= static_cast<int>(format_->nb_streams)) return nullptr;
  return format_->streams[index];
}

void Container::KeepOnly(int stream) {
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    format_->streams[i]->discard = static_cast<int>(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  }
}

bool Container::ReadPacket(int stream, AVPacket* packet) {
  int failures = 0;
  while (!Expired()) {
    const int r = av_read_frame(format_, packet);
    if (r == AVERROR_EOF || r == AVERROR_EXIT) return false;
    if (r < 0) {
      if (++failures > kMaxFailuresInARow || avio_feof(format_->pb)) return false;
      continue;
    }
    if (packet->stream_index == stream) return true;
    av_packet_unref(packet);
  }
  return false;
}

bool Container::Seek(int stream, std::int64_t timestamp) {
  if (av_seek_frame(format_, stream, timestamp, AVSEEK_FLAG_BACKWARD) >= 0) return true;
  if (avformat_seek_file(format_, stream, std::numeric_limits<std::int64_t>::min(), timestamp, timestamp, 0) >= 0) {
    return true;
  }
  // Some demuxers can only land after the time asked for; the tracks notice and seek further back.
  return avformat_seek_file(format_, stream, std::numeric_limits<std::int64_t>::min(), timestamp,
                            std::numeric_limits<std::int64_t>::max(), 0) >= 0;
}

// ---------------------------------------------------------------------------------------------------------
// StreamDecoder

std::unique_ptr<StreamDecoder> StreamDecoder::Open(std::unique_ptr<Container> container, int stream, int threads) {
  AVStream* st = container ? container->Stream(stream) : nullptr;
  if (!st) return nullptr;
  const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
  if (!codec) return nullptr;
  std::unique_ptr<StreamDecoder> d(new StreamDecoder());
  d->codec_ = avcodec_alloc_context3(codec);
  d->packet_ = av_packet_alloc();
  if (!d->codec_ || !d->packet_) return nullptr;
  if (avcodec_parameters_to_context(d->codec_, st->codecpar) < 0) return nullptr;
  d->codec_->pkt_timebase = st->time_base;
  d->codec_->thread_count = threads;
  // A stream may change its frame size midway; the decoder must not follow it past what a surface can hold.
  d->codec_->max_pixels = static_cast<std::int64_t>(kMaxPictureSide) * kMaxPictureSide;
  if (avcodec_open2(d->codec_, codec, nullptr) < 0) return nullptr;
  container->KeepOnly(stream);
  d->container_ = std::move(container);
  d->stream_ = stream;
  return d;
}

StreamDecoder::~StreamDecoder() {
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
}

AVStream* StreamDecoder::Stream() const {
  return container_->Stream(stream_);
}

bool StreamDecoder::Next(AVFrame* frame) {
  int failures = 0;
  while (failures <= kMaxFailuresInARow) {
    int r = avcodec_receive_frame(codec_, frame);
    if (r == 0) return true;
    if (r == AVERROR_EOF) return false;
    if (r != AVERROR(EAGAIN)) {
      ++failures;  // a frame that could not be decoded: go on with the next packet
    }
    if (!packet_pending_) {
      if (draining_) return false;
      if (!container_->ReadPacket(stream_, packet_)) {
        // The end of the stream: let the decoder give what it still holds.
        draining_ = true;
        if (avcodec_send_packet(codec_, nullptr) < 0) return false;
        continue;
      }
      packet_pending_ = true;
      ++packets_read_;
    }
    r = avcodec_send_packet(codec_, packet_);
    if (r == AVERROR(EAGAIN)) {
      ++failures;  // cannot happen after EAGAIN from receive, but a loop must not depend on that
      continue;
    }
    av_packet_unref(packet_);
    packet_pending_ = false;
    if (r < 0) ++failures;  // a packet the decoder rejects is skipped
  }
  return false;
}

bool StreamDecoder::MorePackets() {
  if (packet_pending_) return true;
  if (draining_) return false;
  if (!container_->ReadPacket(stream_, packet_)) return false;
  packet_pending_ = true;
  ++packets_read_;
  return true;
}

bool StreamDecoder::Seek(std::int64_t timestamp) {
  av_packet_unref(packet_);
  packet_pending_ = false;
  draining_ = false;
  avcodec_flush_buffers(codec_);
  return container_->Seek(stream_, timestamp);
}

int DecoderThreads(const ReaderSettings& settings) {
  if (settings.decoder_threads > 0) return settings.decoder_threads;
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

// ---------------------------------------------------------------------------------------------------------
// VideoTrack

std::unique_ptr<VideoTrack> VideoTrack::Open(std::unique_ptr<Container> container, int stream, int threads) {
  AVStream* st = container ? container->Stream(stream) : nullptr;
  if (!st || st->time_base.num <= 0 || st->time_base.den <= 0) return nullptr;
  const int width = st->codecpar->width;
  const int height = st->codecpar->height;
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return nullptr;

  std::unique_ptr<VideoTrack> v(new VideoTrack());
  container->StartBudget();
  v->decoder_ = StreamDecoder::Open(std::move(container), stream, threads);
  if (!v->decoder_) return nullptr;
  v->surface_ = Surface::Create(width, height);
  v->current_ = av_frame_alloc();
  v->ahead_ = av_frame_alloc();
  if (!v->surface_ || !v->current_ || !v->ahead_) return nullptr;

  AVRational rate = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate : st->r_frame_rate;
  if (rate.num > 0 && rate.den > 0) {
    v->frame_ticks_ = std::clamp<std::int64_t>(av_rescale_q(1, av_inv_q(rate), st->time_base), 1, kLargestTimestamp);
  }
  v->seek_distance_ = av_rescale_q(3000, kMilliseconds, st->time_base);

  // The first picture tells where the stream starts, and a stream none of whose pictures decode is no video.
  if (!v->DecodeAhead()) return nullptr;
  v->first_pts_ = v->ahead_pts_;
  // One packet and nothing after it: a still picture, whatever the container.
  v->single_picture_ = v->decoder_->PacketsRead() <= 1 && !v->decoder_->MorePackets();
  if (!v->Draw(v->ahead_)) return nullptr;
  v->drawn_ = true;
  v->drawn_pts_ = v->first_pts_;
  return v;
}

VideoTrack::~VideoTrack() {
  sws_freeContext(scaler_);
  av_frame_free(&current_);
  av_frame_free(&ahead_);
}

bool VideoTrack::DecodeAhead() {
  if (ended_) return false;
  if (!decoder_->Next(ahead_)) {
    ended_ = true;
    return false;
  }
  ++activity_.pictures_decoded;
  const std::int64_t pts = TimestampOf(ahead_);
  // A picture without a timestamp follows the one before it.
  ahead_pts_ =
      pts != AV_NOPTS_VALUE ? pts : (has_decoded_ ? std::min(last_decoded_pts_ + frame_ticks_, kLargestTimestamp) : 0);
  last_decoded_pts_ = ahead_pts_;
  has_decoded_ = true;
  has_ahead_ = true;
  return true;
}

void VideoTrack::AdvanceTo(std::int64_t target) {
  for (;;) {
    if (!has_ahead_ && !DecodeAhead()) return;
    if (ahead_pts_ > target) return;
    std::swap(current_, ahead_);
    current_pts_ = ahead_pts_;
    has_current_ = true;
    has_ahead_ = false;
    av_frame_unref(ahead_);  // the picture passed over goes back to the decoder's pool now
  }
}

bool VideoTrack::SeekTo(std::int64_t target) {
  ++activity_.picture_seeks;
  // From the key frame before the target; when the demuxer lands after the target anyway (streams without
  // an index seek by estimate), from the start of the stream.
  for (const std::int64_t from : {target, first_pts_}) {
    av_frame_unref(current_);
    av_frame_unref(ahead_);
    has_current_ = has_ahead_ = ended_ = false;
    decoder_->Seek(from);
    if (DecodeAhead() && ahead_pts_ <= target) return true;
    if (from == first_pts_) break;
  }
  return has_ahead_;
}

bool VideoTrack::CloserThanKeyFrame(std::int64_t target) const {
  const AVIndexEntry* key = avformat_index_get_entry_from_timestamp(decoder_->Stream(), target, AVSEEK_FLAG_BACKWARD);
  // Index times are decoding times, at or before the key frame's presentation time: close enough to decide
  // which way is cheaper, and either way gives the same picture.
  return key && key->timestamp <= current_pts_;
}

bool VideoTrack::ReadFrame(std::int32_t t) {
  if (last_ok_ && t == last_time_) return true;
  last_time_ = t;
  last_ok_ = false;
  decoder_->Source().StartBudget();
  const AVRational tb = decoder_->Stream()->time_base;
  // The picture for t is the last one whose timestamp is at or before t. Timestamps are whole ticks, so
  // pts ≤ t exactly when pts ≤ floor(t in ticks): no rounding can pick a neighbour at a frame boundary.
  // Times before the first picture show the first picture.
  const std::int64_t target =
      std::max(first_pts_, first_pts_ + av_rescale_rnd(t, tb.den, 1000LL * tb.num, AV_ROUND_DOWN));

  bool seek = false;
  if (has_current_) {
    seek = target < current_pts_ || (target - current_pts_ > seek_distance_ && !CloserThanKeyFrame(target));
  } else {
    // Nothing at or before the last time read: only the first picture may be ahead of us without a seek.
    seek = !has_ahead_ || (target < ahead_pts_ && ahead_pts_ > first_pts_);
  }
  if (seek) SeekTo(target);
  AdvanceTo(target);

  AVFrame* pick = has_current_ ? current_ : has_ahead_ ? ahead_ : nullptr;
  if (!pick) return false;
  const std::int64_t pts = has_current_ ? current_pts_ : ahead_pts_;
  if (!drawn_ || drawn_pts_ != pts) {
    if (!Draw(pick)) return false;
    drawn_ = true;
    drawn_pts_ = pts;
  }
  last_ok_ = true;
  return true;
}

namespace {

/// Frame surfaces carry alpha 0, but the scaler writes 255 (or the picture's own alpha). Whole rows with their
/// padding, four pixels at a time: the rows are 16-byte aligned and a whole number of 4-pixel groups.
void ClearAlpha(const SurfaceLock& lock) {
  const __m128i colours = _mm_set1_epi32(0x00FFFFFF);
  auto* p = reinterpret_cast<__m128i*>(lock.pixels);
  const std::size_t groups = static_cast<std::size_t>(lock.pixel_pitch) * static_cast<std::size_t>(lock.height) / 4;
  for (std::size_t i = 0; i < groups; ++i) _mm_store_si128(p + i, _mm_and_si128(_mm_load_si128(p + i), colours));
}

}  // namespace

bool VideoTrack::Draw(const AVFrame* frame) {
  if (frame->width <= 0 || frame->height <= 0 || !frame->data[0]) return false;
  SurfaceLock lock(surface_.get());
  if (!lock) return false;
  const bool changed =
      frame->width != scaler_width_ || frame->height != scaler_height_ || frame->format != scaler_format_;
  scaler_ = sws_getCachedContext(scaler_, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                 lock.width, lock.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler_) {
    scaler_width_ = 0;
    return false;
  }
  scaler_width_ = frame->width;
  scaler_height_ = frame->height;
  scaler_format_ = frame->format;
  if (changed || frame->colorspace != scaler_colorspace_ || frame->color_range != scaler_range_) {
    // The stream's own matrix and range, where it names them (BT.709 for HD movies); the scaler's defaults
    // otherwise.
    int* inverse = nullptr;
    int* table = nullptr;
    int source_range = 0, destination_range = 0, brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(scaler_, &inverse, &source_range, &table, &destination_range, &brightness, &contrast,
                                 &saturation) >= 0) {
      const int* coefficients =
          frame->colorspace != AVCOL_SPC_UNSPECIFIED ? sws_getCoefficients(frame->colorspace) : inverse;
      if (frame->color_range == AVCOL_RANGE_JPEG) source_range = 1;
      if (frame->color_range == AVCOL_RANGE_MPEG) source_range = 0;
      sws_setColorspaceDetails(scaler_, coefficients, source_range, table, destination_range, brightness, contrast,
                               saturation);
    }
    scaler_colorspace_ = frame->colorspace;
    scaler_range_ = frame->color_range;
  }
  std::uint8_t* rows[4] = {reinterpret_cast<std::uint8_t*>(lock.pixels), nullptr, nullptr, nullptr};
  const int pitch[4] = {lock.pixel_pitch * 4, 0, 0, 0};
  if (sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, rows, pitch) <= 0) return false;
  ClearAlpha(lock);
  ++activity_.pictures_drawn;
  return true;
}

void VideoTrack::AddActivity(ReaderActivity& activity) const {
  activity.pictures_decoded += activity_.pictures_decoded;
  activity.pictures_drawn += activity_.pictures_drawn;
  activity.picture_seeks += activity_.picture_seeks;
}

// ---------------------------------------------------------------------------------------------------------
// AudioTrack

namespace {

// Codecs whose frames all hold the same number of samples (the last may be shorter): after a seek in a
// container that keeps only milliseconds (Matroska, WebM), a frame's sample position is the multiple of the
// frame length nearest to its rounded timestamp.
constexpr AVCodecID kFixedFrameCodecs[] = {AV_CODEC_ID_FLAC, AV_CODEC_ID_MP1, AV_CODEC_ID_MP2, AV_CODEC_ID_MP3,
                                           AV_CODEC_ID_AAC,  AV_CODEC_ID_AC3, AV_CODEC_ID_EAC3};

}  // namespace

std::unique_ptr<AudioTrack> AudioTrack::Open(std::unique_ptr<Container> container, int stream, int threads) {
  AVStream* st = container ? container->Stream(stream) : nullptr;
  if (!st || st->time_base.num <= 0 || st->time_base.den <= 0) return nullptr;
  std::unique_ptr<AudioTrack> a(new AudioTrack());
  container->StartBudget();
  a->decoder_ = StreamDecoder::Open(std::move(container), stream, threads);
  a->frame_ = av_frame_alloc();
  if (!a->decoder_ || !a->frame_) return nullptr;
  // The first frame tells the real format (containers may not) and where the stream starts; a stream none of
  // whose frames decode is no sound.
  if (!a->decoder_->Next(a->frame_)) return nullptr;
  ++a->activity_.sound_frames_decoded;
  if (a->frame_->sample_rate <= 0 || a->frame_->ch_layout.nb_channels <= 0) return nullptr;
  const std::int64_t pts = TimestampOf(a->frame_);
  a->first_pts_ = pts != AV_NOPTS_VALUE ? pts : 0;
  a->decoded_rate_ = a->frame_->sample_rate;
  a->decoded_channels_ = a->frame_->ch_layout.nb_channels;
  const AVCodecID id = st->codecpar->codec_id;
  if (std::find(std::begin(kFixedFrameCodecs), std::end(kFixedFrameCodecs), id) != std::end(kFixedFrameCodecs)) {
    a->granule_ = a->frame_->nb_samples;
  }
  return a;
}

AudioTrack::~AudioTrack() {
  swr_free(&converter_);
  av_frame_free(&frame_);
}

bool AudioTrack::Deliver(const PcmFormat& format) {
  if (!format.Usable() || format.samples_per_second == 0) return false;
  format_ = format;
  rate_ = static_cast<int>(format.samples_per_second);
  sample_bytes_ = format.channels * format.bits_per_sample / 8;
  silence_ = format.bits_per_sample == 8 ? 128 : 0;
  block_.assign(static_cast<std::size_t>(rate_) * static_cast<std::size_t>(sample_bytes_), silence_);
  // The first frame, decoded when the track was opened, is position 0.
  positioned_ = false;
  return TakeFrame();
}

bool AudioTrack::ConfigureConverter(const AVFrame* frame) {
  const AVChannelLayout& in = frame->ch_layout;
  const std::uint64_t mask = in.order == AV_CHANNEL_ORDER_NATIVE ? in.u.mask : 0;
  if (converter_ && frame->sample_rate == converter_rate_ && frame->format == converter_format_ &&
      in.nb_channels == converter_channels_ && mask == converter_layout_) {
    return true;
  }
  swr_free(&converter_);
  AVChannelLayout in_layout{};
  if (in.order == AV_CHANNEL_ORDER_NATIVE) {
    av_channel_layout_from_mask(&in_layout, in.u.mask);
  } else {
    av_channel_layout_default(&in_layout, in.nb_channels);  // the decoder did not name the channels
  }
  AVChannelLayout out_layout{};
  av_channel_layout_default(&out_layout, format_.channels);
  const AVSampleFormat out_format = format_.bits_per_sample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
  const bool ok =
      swr_alloc_set_opts2(&converter_, &out_layout, out_format, rate_, &in_layout,
                          static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr) >= 0 &&
      swr_init(converter_) >= 0;
  av_channel_layout_uninit(&in_layout);
  av_channel_layout_uninit(&out_layout);
  if (!ok) {
    swr_free(&converter_);
    return false;
  }
  converter_rate_ = frame->sample_rate;
  converter_format_ = frame->format;
  converter_channels_ = in.nb_channels;
  converter_layout_ = mask;
  return true;
}

std::int64_t AudioTrack::PositionOf(const AVFrame* frame) const {
  const std::int64_t expected = positioned_ ? carry_position_ + carry_count_ : 0;
  const std::int64_t pts = TimestampOf(frame);
  if (pts == AV_NOPTS_VALUE) return expected;
  const AVRational tb = decoder_->Stream()->time_base;
  const AVRational samples{1, rate_};
  std::int64_t position = av_rescale_q_rnd(pts - first_pts_, tb, samples, AV_ROUND_NEAR_INF);
  const std::int64_t tick = av_rescale_q(1, tb, samples);
  if (granule_ > 0 && tick > 1 && rate_ == decoded_rate_) {
    const std::int64_t snapped =
        static_cast<std::int64_t>(std::llround(static_cast<double>(position) / static_cast<double>(granule_))) *
        granule_;
    if (std::abs(snapped - position) <= tick) position = snapped;
  }
  return position;
}

bool AudioTrack::TakeFrame() {
  if (!ConfigureConverter(frame_)) return false;
  const int capacity = swr_get_out_samples(converter_, frame_->nb_samples);
  if (capacity < 0) return false;
  // The carry-over grows to the largest frame the stream has and then stays: no allocation per block.
  const std::size_t bytes = static_cast<std::size_t>(capacity) * static_cast<std::size_t>(sample_bytes_);
  if (carry_.size() < bytes) carry_.resize(bytes);
  std::uint8_t* out[1] = {carry_.data()};
  const int n = swr_convert(converter_, out, capacity, const_cast<const std::uint8_t**>(frame_->extended_data),
                            frame_->nb_samples);
  if (n < 0) return false;

  const std::int64_t at = PositionOf(frame_);
  if (!positioned_) {
    carry_position_ = at;  // after a seek: wherever the frame's timestamp puts it
    positioned_ = true;
  } else if (at - carry_position_ > rate_ / 10) {
    // A gap in the sound (a dropped chunk, a discontinuity): it stays silent. Smaller differences are the
    // rounding of timestamps; counting samples is exact there.
    carry_position_ = at;
  }
  carry_first_ = 0;
  carry_count_ = n;
  return true;
}

bool AudioTrack::Refill() {
  for (;;) {
    if (!decoder_->Next(frame_)) {
      ended_ = true;
      return false;
    }
    ++activity_.sound_frames_decoded;
    if (TakeFrame() && carry_count_ > 0) return true;
  }
}

void AudioTrack::Consume(std::int64_t samples) {
  carry_first_ += static_cast<std::size_t>(samples);
  carry_count_ -= samples;
  carry_position_ += samples;
}

bool AudioTrack::SeekTo(std::int64_t sample) {
  ++activity_.sound_seeks;
  const AVRational tb = decoder_->Stream()->time_base;
  // From the packet at or before the sample; when the demuxer lands after it (streams without an index seek
  // by estimate), from five seconds earlier, then from the start.
  const std::int64_t tries[] = {sample, std::max<std::int64_t>(0, sample - 5LL * rate_), 0};
  for (const std::int64_t from : tries) {
    decoder_->Seek(first_pts_ + av_rescale_q_rnd(from, AVRational{1, rate_}, tb, AV_ROUND_DOWN));
    if (converter_) swr_init(converter_);  // forget samples held from before the seek
    carry_first_ = 0;
    carry_count_ = 0;
    positioned_ = false;
    ended_ = false;
    if (!Refill()) return false;
    if (carry_position_ <= sample || from == 0) return true;
  }
  return true;
}

const std::uint8_t* AudioTrack::ReadBlock(std::int32_t t) {
  if (t < 0 || block_.empty()) return nullptr;
  const std::int64_t second = t / 1000;
  if (second == last_block_) return block_.data();
  last_block_ = -1;
  decoder_->Source().StartBudget();
  std::fill(block_.begin(), block_.end(), silence_);

  const std::int64_t start = second * rate_;
  const std::int64_t held_end = carry_position_ + carry_count_;
  const bool behind = !positioned_ || start < carry_position_;
  const bool far_ahead = start > held_end + 3LL * rate_ && !ended_;
  if (behind || far_ahead) SeekTo(start);

  std::int64_t filled = 0;
  bool copied = false;
  while (filled < rate_) {
    const std::int64_t at = start + filled;
    if (carry_count_ == 0) {
      if (ended_ || !Refill()) break;
      continue;
    }
    if (carry_position_ < at) {
      Consume(std::min(at - carry_position_, carry_count_));
      continue;
    }
    if (carry_position_ > at) {
      filled = std::min<std::int64_t>(rate_, carry_position_ - start);  // a gap: silence
      continue;
    }
    const std::int64_t n = std::min<std::int64_t>(carry_count_, rate_ - filled);
    std::memcpy(block_.data() + filled * sample_bytes_, carry_.data() + carry_first_ * sample_bytes_,
                static_cast<std::size_t>(n * sample_bytes_));
    Consume(n);
    filled += n;
    copied = true;
  }
  if (!copied && ended_) return nullptr;  // past the end of the sound
  last_block_ = second;
  return block_.data();
}

int AudioTrack::DecodedRate() const {
  return decoded_rate_;
}

int AudioTrack::DecodedChannels() const {
  return decoded_channels_;
}

void AudioTrack::AddActivity(ReaderActivity& activity) const {
  activity.sound_frames_decoded += activity_.sound_frames_decoded;
  activity.sound_seeks += activity_.sound_seeks;
}

// ---------------------------------------------------------------------------------------------------------
// TrackSource

TrackSource::TrackSource(Kind kind, std::unique_ptr<VideoTrack> video, std::unique_ptr<AudioTrack> audio,
                         const PcmFormat& format, std::int32_t length_ms, double length_seconds)
    : kind_(kind),
      video_(std::move(video)),
      audio_(std::move(audio)),
      format_(format),
      length_ms_(length_ms),
      length_seconds_(length_seconds) {}

ReaderActivity TrackSource::Activity() const {
  ReaderActivity activity;
  if (video_) video_->AddActivity(activity);
  if (audio_) audio_->AddActivity(activity);
  return activity;
}

std::int32_t ClampedMs(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return 0;
  const double ms = seconds * 1000.0;
  if (ms >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(ms);
}

}  // namespace corvex::av

namespace corvex {

ReaderActivity ActivityOf(const MediaSource& source) {
  const auto* tracks = dynamic_cast<const av::TrackSource*>(&source);
  return tracks ? tracks->Activity() : ReaderActivity{};
}

}  // namespace corvex
