// The movie reader: whatever FFmpeg plays that the AVI and wave readers leave (MPEG, MP4 and QuickTime, ASF,
// Matroska and WebM, MP3, …), but no still picture. Its sound is decoded and delivered as 16-bit PCM.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

extern "C" {
#include <libavformat/avformat.h>
}

#include "media/av_decoding.h"
#include "media/readers.h"

namespace corvex {

namespace {

/// A movie whose length the container does not tell is taken to be ten seconds long, as AVI files are.
constexpr double kUnknownLengthSeconds = 10.0;

/// Sample rates delivered as they are; sound at any other rate is resampled to 44,100 Hz.
constexpr int kPlainRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000};
constexpr int kFallbackRate = 44100;

/// FFmpeg's picture demuxers: one per picture format ("png_pipe", "jpeg_pipe", …) and the file-pattern one.
bool IsPictureDemuxer(std::string_view name) {
  constexpr std::string_view kPipe = "_pipe";
  if (name.size() >= kPipe.size() && name.substr(name.size() - kPipe.size()) == kPipe) return true;
  return name == "image2" || name == "image2pipe";
}

/// The movie's own video stream: the best one FFmpeg finds, but never a cover picture attached to sound.
int VideoStream(AVFormatContext* format) {
  const int best = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (best >= 0 && !(format->streams[best]->disposition & AV_DISPOSITION_ATTACHED_PIC)) return best;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* st = format->streams[i];
    if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

PcmFormat DeliveredFormat(int rate, int channels) {
  const bool plain = std::find(std::begin(kPlainRates), std::end(kPlainRates), rate) != std::end(kPlainRates);
  return PcmFormat::Of(static_cast<std::uint32_t>(plain ? rate : kFallbackRate), channels == 1 ? 1 : 2, 16);
}

/// The length of the movie from its first presentation time: the longest of its streams as they tell it
/// (the container's own figure may include a start offset), else the container's.
double LengthSeconds(const AVFormatContext* format, int video, int audio) {
  double longest = 0;
  for (const int i : {video, audio}) {
    if (i < 0) continue;
    const AVStream* st = format->streams[i];
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
      longest = std::max(longest, static_cast<double>(st->duration) * av_q2d(st->time_base));
    }
  }
  if (longest > 0) return longest;
  if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
    return static_cast<double>(format->duration) / AV_TIME_BASE;
  }
  return kUnknownLengthSeconds;
}

}  // namespace

std::unique_ptr<MediaSource> OpenMovieReaderWith(const std::string& path, const ReaderSettings& settings) {
  auto container = av::Container::Open(path);
  if (!container || IsPictureDemuxer(container->FormatName())) return nullptr;
  // A weak guess is how a file of random bytes gets taken for raw MPEG sound; FFmpeg itself warns below it.
  if (container->Format()->probe_score <= AVPROBE_SCORE_RETRY) return nullptr;
  AVFormatContext* format = container->Format();
  const int video = VideoStream(format);
  const int audio = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  const double seconds = LengthSeconds(format, video, audio);
  const AVCodecID sound_codec = audio >= 0 ? format->streams[audio]->codecpar->codec_id : AV_CODEC_ID_NONE;
  const int threads = av::DecoderThreads(settings);

  std::unique_ptr<av::VideoTrack> pictures;
  if (video >= 0) {
    pictures = av::VideoTrack::Open(std::move(container), video, threads);
    if (pictures && pictures->SinglePicture() && audio < 0) return nullptr;  // spare opening the sound
  }

  std::unique_ptr<av::AudioTrack> sound;
  PcmFormat sound_format;
  if (audio >= 0) {
    // The sound reads from an instance of its own, so that it keeps its place while the pictures move.
    if (!container) container = av::Container::Open(path);
    if (container && container->Stream(audio) && container->Stream(audio)->codecpar->codec_id == sound_codec) {
      sound = av::AudioTrack::Open(std::move(container), audio, threads);
    }
    if (sound) {
      sound_format = DeliveredFormat(sound->DecodedRate(), sound->DecodedChannels());
      if (!sound->Deliver(sound_format)) {
        sound.reset();
        sound_format = PcmFormat{};
      }
    }
  }
  // A single picture without sound is a still picture, whatever holds it; the picture loaders read it.
  if (pictures && pictures->SinglePicture() && !sound) return nullptr;
  if (!pictures && !sound) return nullptr;
  return std::make_unique<av::TrackSource>(MediaSource::Kind::kMovie, std::move(pictures), std::move(sound),
                                           sound_format, av::ClampedMs(seconds), seconds);
}

std::unique_ptr<MediaSource> OpenMovieReader(const std::string& path) {
  return OpenMovieReaderWith(path, ReaderSettings{});
}

}  // namespace corvex
