// The AVI reader: AVI files only, pictures from the first video stream and sound from the first audio stream
// when that stream holds PCM the way the classic AVI library could deliver it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include "media/av_decoding.h"
#include "media/readers.h"

namespace corvex {

namespace {

/// When an AVI file's video timing is unknown its length is taken to be ten seconds.
constexpr std::int32_t kUnknownLengthMs = 10000;

int FirstStream(const av::Container& container, AVMediaType type) {
  const AVFormatContext* format = container.Format();
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (format->streams[i]->codecpar->codec_type == type) return static_cast<int>(i);
  }
  return -1;
}

std::int32_t VideoLengthMs(const AVStream* stream) {
  // AVI counts frames in 32 bits; anything larger is not a length.
  constexpr std::int64_t kLargest = std::int64_t{1} << 40;
  if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0 || stream->duration > kLargest) {
    return kUnknownLengthMs;
  }
  const std::int64_t start =
      stream->start_time != AV_NOPTS_VALUE && std::abs(stream->start_time) <= kLargest ? stream->start_time : 0;
  const AVRational ms{1, 1000};
  // The time of the stream's end less the time of its start, each rounded to milliseconds on its own.
  const std::int64_t length =
      av_rescale_q(start + stream->duration, stream->time_base, ms) - av_rescale_q(start, stream->time_base, ms);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(length, 0, INT32_MAX));
}

/// The format record of an AVI audio stream as the stream header gives it: the block alignment is the
/// stream's scale, the average bytes per second its rate and the samples per second rate / scale (the
/// stream's time base is scale / rate). Only the two layouts the mixer was written for are sound: one byte
/// per sample frame (8-bit mono) and four (16-bit stereo); any other leaves channels and bits 0, and the file
/// plays without sound.
PcmFormat AviSoundFormat(const AVStream& stream) {
  const AVCodecParameters& p = *stream.codecpar;
  const AVRational tb = stream.time_base;
  PcmFormat f;
  f.tag = 1;
  f.extra_size = 0;
  const int scale = p.block_align;
  f.block_align = static_cast<std::uint16_t>(std::clamp(scale, 0, 0xFFFF));
  if (tb.num > 0 && tb.den > 0) {
    f.samples_per_second = static_cast<std::uint32_t>(tb.den / tb.num);
    f.average_bytes_per_second =
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(av_rescale(f.block_align, tb.den, tb.num), 0, UINT32_MAX));
  }
  const int channels = p.ch_layout.nb_channels;
  if (p.codec_id == AV_CODEC_ID_PCM_U8 && channels == 1 && scale == 1) {
    f.channels = 1;
    f.bits_per_sample = 8;
  } else if (p.codec_id == AV_CODEC_ID_PCM_S16LE && channels == 2 && scale == 4) {
    f.channels = 2;
    f.bits_per_sample = 16;
  }
  return f;
}

}  // namespace

std::unique_ptr<MediaSource> OpenAviReader(const std::string& path) {
  auto container = av::Container::Open(path);
  if (!container || std::strcmp(container->FormatName(), "avi") != 0) return nullptr;
  const int video = FirstStream(*container, AVMEDIA_TYPE_VIDEO);
  if (video < 0) return nullptr;
  const int audio = FirstStream(*container, AVMEDIA_TYPE_AUDIO);
  const std::int32_t length_ms = VideoLengthMs(container->Stream(video));
  PcmFormat format;
  AVCodecID sound_codec = AV_CODEC_ID_NONE;
  int container_rate = 0;
  if (audio >= 0) {
    format = AviSoundFormat(*container->Stream(audio));
    sound_codec = container->Stream(audio)->codecpar->codec_id;
    container_rate = container->Stream(audio)->codecpar->sample_rate;
  }

  const int threads = av::DecoderThreads(ReaderSettings{});
  auto pictures = av::VideoTrack::Open(std::move(container), video, threads);
  if (!pictures) return nullptr;

  std::unique_ptr<av::AudioTrack> sound;
  // The stream's rate must agree with its own sample rate: the blocks are cut from the decoded samples.
  if (format.Usable() && format.samples_per_second > 0 &&
      format.samples_per_second == static_cast<std::uint32_t>(container_rate)) {
    // The sound reads from an instance of its own, so that it keeps its place while the pictures move.
    auto second = av::Container::Open(path);
    if (second && second->Stream(audio) && second->Stream(audio)->codecpar->codec_id == sound_codec) {
      sound = av::AudioTrack::Open(std::move(second), audio, 1);
    }
    if (!sound || !sound->Deliver(format)) {
      sound.reset();
      format.channels = 0;
      format.bits_per_sample = 0;
    }
  }
  return std::make_unique<av::TrackSource>(MediaSource::Kind::kAvi, std::move(pictures), std::move(sound), format,
                                           length_ms, length_ms / 1000.0);
}

}  // namespace corvex
