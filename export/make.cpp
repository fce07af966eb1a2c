/*
 * Runs one make. RunMake checks the folder, the frame range and what the writer supports, then
 * sizes the sound buffers once and opens the writer on a temporary name. For each frame it sets
 * the root time, composes and hands over the picture, then mixes and hands over the sound. Close
 * always runs, and the temporary replaces the target only when nothing failed.
 */
#include "export/make.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/global_settings.h"
#include "export/make_timing.h"
#include "platform/surface.h"
#include "render/audio_mixer.h"
#include "render/compositor.h"

namespace corvex {

namespace {

MakeOutcome Failed(std::string reason, std::int64_t frames = 0) {
  MakeOutcome outcome;
  outcome.reason = std::move(reason);
  outcome.frames = frames;
  return outcome;
}

/// A name beside the target that no other make of the same target uses at the same time.
std::string TemporaryBeside(const std::filesystem::path& target) {
  // The hidden name sits in the target's own folder, so the final rename stays within one folder;
  // for out/clip.rm it is out/.clip.rm.making.
  return (target.parent_path() / ("." + target.filename().string() + ".making")).string();
}

}  // namespace

MakeDescription DescriptionFromSettings(const Clip& root) {
  MakeDescription description;
  const GlobalSettings& settings = Settings();
  // With tags off every text stays empty, so each writer keeps its own defaults.
  if (!settings.Flag(pref::kWriteTags)) return description;
  const auto text = [&settings](StringId id) {
    const PrefItem* item = settings.FindItem(id);
    return item ? item->text : std::string();
  };
  description.author = text(pref::kAuthor);
  description.copyright = text(pref::kCopyright);
  description.comment = text(pref::kComments);
  // The project's name without the extension every project file has.
  std::string name = root.Name();
  const std::size_t dot = name.rfind('.');
  // Only a dot after the first character cuts: Demo.v1.cvx becomes Demo.v1, while .cvx stays
  // whole.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  description.title = name;
  return description;
}

std::optional<FrameSpan> ParseFrameSpan(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const auto whole = [](const std::string& part) -> std::optional<std::int64_t> {
    // At most 12 digits keeps the value below 10^12, so value * 10 cannot overflow; an empty part
    // fails, as does a sign.
    if (part.empty() || part.size() > 12) return std::nullopt;
    std::int64_t value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    return value;
  };
  const auto first = whole(text.substr(0, colon));
  // The second part runs to the end of the text, so 1:2:3 fails on its second colon; first < end
  // is checked only by RunMake.
  const auto end = whole(text.substr(colon + 1));
  if (!first || !end) return std::nullopt;
  return FrameSpan{*first, *end};
}

MakeOutcome RunMake(Clip& root, OutputWriter& writer, const MakeRequest& request, const std::atomic<int>* stop) {
  namespace fs = std::filesystem;
  const fs::path target(request.output);
  std::error_code ec;
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  if (!fs::is_directory(folder, ec)) return Failed("the folder " + folder.string() + " does not exist");
  const MakeTiming timing = MakeTimingOf(request.start, request.end, request.fps);
  if (timing.frames <= 0) return Failed("there is nothing to make in the range");
  const std::int64_t first = request.first_frame;
  // Example: with 100 frames, first_frame 40 and end_frame -1 make frames 40 to 99, at the times
  // the whole make gives them.
  const std::int64_t end = request.end_frame < 0 ? timing.frames : request.end_frame;
  if (first < 0 || first >= end || end > timing.frames) {
    return Failed("frames " + std::to_string(first) + ":" + std::to_string(end) + " are not within the make's " +
                  std::to_string(timing.frames) + " frames");
  }
  const bool video = request.video && writer.SupportsVideo();
  const bool audio = request.audio && writer.SupportsAudio();
  if (!video && !audio) return Failed("the writer takes neither pictures nor sound of this make");

  // The sound of one frame at most: the longest interval of the range.
  std::size_t most_bytes = 0;
  if (audio) {
    for (std::int64_t i = first; i < end; ++i) most_bytes = std::max(most_bytes, timing.AudioBytes(i));
  }
  // Sized once for the largest frame; samples are 16-bit, so there are half as many elements as
  // bytes, and none when sound is off.
  std::vector<std::int16_t> mix(most_bytes / 2), work_a(most_bytes / 2), work_b(most_bytes / 2);

  const std::string temporary = TemporaryBeside(target);
  const Rect frame = root.FrameRect();
  // The writer gets the temporary name, never the target, and its 500-character field can refuse
  // it.
  if (!writer.SetFileName(temporary.c_str())) return Failed("the output's name is too long for the writer");
  // A writer serves make after make: texts a previous make gave are replaced or cleared.
  writer.SetTitle(request.description.title.c_str());
  writer.SetAuthor(request.description.author.c_str());
  writer.SetCopyright(request.description.copyright.c_str());
  writer.SetComment(request.description.comment.c_str());
  writer.SetVideoOn(video);
  writer.SetAudioOn(audio);
  writer.SetWidth(frame.Width());
  writer.SetHeight(frame.Height());
  writer.SetFramesPerSecond(request.fps);
  if (!writer.Open(nullptr)) {
    fs::remove(temporary, ec);
    return Failed("the writer could not open " + temporary);
  }

  std::int64_t written = 0;
  std::string failure;
  bool stopped = false;
  for (std::int64_t i = first; i < end; ++i) {
    // Checked only between frames, so a frame already begun is written in full before the stop
    // takes effect.
    if (stop && stop->load() != 0) {
      stopped = true;
      break;
    }
    const std::int32_t t = timing.FrameTime(i);
    root.SetRootTime(t);
    if (video) {
      ComposeArrangement(root, kComposeMake);
      SurfaceLock lock(root.FrameBuffer(kFrameOutput));
      if (!lock) {
        failure = "the frame at " + std::to_string(t) + " ms could not be read";
        break;
      }
      // pixel_pitch becomes row_length; the pixels stay valid only while the lock is held, and the
      // lock ends with this block.
      const ExportFrame picture{lock.width, lock.height, lock.pixel_pitch,
                                reinterpret_cast<const std::uint8_t*>(lock.pixels)};
      if (!writer.WriteVideoFrame(t, &picture)) {
        failure = "the writer could not write the frame at " + std::to_string(t) + " ms";
        break;
      }
    }
    if (audio) {
      const std::size_t bytes = timing.AudioBytes(i);
      // The shared buffer may be longer than this frame's bytes, so it is cleared before each mix.
      std::fill(mix.begin(), mix.end(), 0);
      LoadAudio(root, 2);
      // The span passed is from this frame's time to the next frame's time, in milliseconds.
      MixAudio(root, mix.data(), work_a.data(), work_b.data(), timing.FrameTime(i + 1) - t, bytes);
      if (!writer.WriteAudioBlock(t, mix.data(), static_cast<std::int32_t>(bytes))) {
        failure = "the writer could not write the sound at " + std::to_string(t) + " ms";
        break;
      }
    }
    ++written;
    if (request.on_frame) request.on_frame(written, end - first);
  }
  // Close runs whether the loop ended normally, stopped or failed; the first failure found is the
  // one reported.
  const bool closed = writer.Close() != 0;
  if (failure.empty() && !closed) failure = "the writer could not finish " + temporary;
  if (failure.empty() && written == 0) failure = "the make was stopped before its first frame";
  if (failure.empty() && stopped && !request.keep_when_stopped) failure = "the make was stopped";
  if (failure.empty()) {
    // Only now does the target change; rename reports its error through ec instead of throwing.
    fs::rename(temporary, target, ec);
    if (ec) failure = "cannot put the made file at " + target.string() + ": " + ec.message();
  }
  if (!failure.empty()) {
    // The temporary is removed on every failure, and the outcome still reports the frames written
    // and whether the make was stopped.
    fs::remove(temporary, ec);
    MakeOutcome outcome = Failed(failure, written);
    outcome.stopped = stopped;
    return outcome;
  }
  MakeOutcome outcome;
  outcome.made = true;
  outcome.frames = written;
  outcome.stopped = stopped;
  return outcome;
}

}  // namespace corvex
