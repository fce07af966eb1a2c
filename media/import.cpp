/*
 * Binds clips to media files. ImportMedia resolves the path, fetching an internet address or
 * asking the user to locate a missing file. It then tries the stream readers and the picture
 * loaders, and fills the clip's sources, picture, name, path and variables. ImportNewClip runs it
 * on a fresh clip under a container and sets the clip's length from its source.
 * RegisterMediaImport installs ImportMedia as the model's import hook, and ClipInfoText describes
 * whatever sources, generator or picture a clip holds.
 */
#include "media/import.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "app/file_names.h"
#include "app/global_settings.h"
#include "app/ids.h"
#include "app/message_box.h"
#include "media/picture_loader.h"
#include "media/readers.h"
#include "model/project_file.h"
#include "platform/file_io.h"
#include "platform/ini_file.h"
#include "platform/system.h"

namespace corvex {

namespace {

// True when the path opens as a regular file; the handle is closed at once.
bool CanRead(const std::string& path) {
  std::FILE* f = OpenRegularFile(path);
  if (!f) return false;
  std::fclose(f);
  return true;
}

void ShowStatusOnParent(Clip& clip, const std::string& text) {
  auto* parent = dynamic_cast<Clip*>(clip.Parent());
  // Shown only when the parent is a Clip and a status hook is installed.
  if (parent && Factories().show_status) Factories().show_status(*parent, text);
}

bool Fail(std::string* reason, std::string text) {
  // Sets the optional reason and yields false, so a failure is one return statement.
  if (reason) *reason = std::move(text);
  return false;
}

}  // namespace

std::unique_ptr<MediaSource> OpenMediaSource(const std::string& path) {
  // Readers are tried in the order AVI, wave, movie. Each runs only when the one before returned
  // null, and the movie reader's result, null included, is the answer.
  if (auto avi = OpenAviReader(path)) return avi;
  if (auto wave = OpenWavReader(path)) return wave;
  return OpenMovieReader(path);
}

bool ImportMedia(Clip& clip, const std::string& path, std::string* reason) {
  ShowStatusOnParent(clip, Text(kTextImporting) + ": " + path);
  std::string file = path;
  if (IsInternetAddress(path)) {
    std::string why;
    // FetchAddress may replace file with the local file to read, while path is kept for the clip's
    // name and media path.
    switch (FetchAddress(path, &file, &why)) {
      case FetchResult::kDone: break;
      case FetchResult::kNoDownloader: return Fail(reason, Text(kTextAddressesNotYet));
      case FetchResult::kFailed: return Fail(reason, why);
    }
  }
  // Cancelling either question fails before the clip is touched, and a located file is read for
  // this import only.
  if (!CanRead(file)) {
    const MessageAnswer answer =
        AppDialogs().MessageBox(Text(kTextFileNotFound), "\"" + file + "\"\n\n" + Text(kTextLocateFile),
                                MessageButtons::kOkCancel, MessageIcon::kQuestion);
    if (answer != MessageAnswer::kOk) return Fail(reason, "cannot open " + file + ": " + kNotLocated);
    std::string located = file;
    if (!AskFile(Text(kTextImportVideoClipPicture), kImportPattern, located, false)) {
      return Fail(reason, "cannot open " + file + ": " + kNotLocated);
    }
    file = located;
  }

  // The first reader that accepts the file decides the kind of the clip; a picture comes last.
  clip.SetSources(nullptr, nullptr, nullptr);
  // Clearing sources and picture first means a failed read leaves the clip with no media rather
  // than the old media.
  clip.SetPicture(nullptr);
  std::unique_ptr<MediaSource> avi, wave, movie;
  if (std::unique_ptr<MediaSource> source = OpenMediaSource(file)) {
    const MediaSource::Kind kind = source->SourceKind();
    (kind == MediaSource::Kind::kAvi ? avi : kind == MediaSource::Kind::kWave ? wave : movie) = std::move(source);
  }
  // Pictures are tried only when no stream reader accepted the file: by file ending first, then
  // LoadPicture as a fallback.
  std::unique_ptr<Surface> still = (avi || wave || movie) ? nullptr : LoadPictureByEnding(file);
  if (!avi && !wave && !movie && !still) still = LoadPicture(file);
  if (!avi && !wave && !movie && !still) return Fail(reason, "no reader accepts " + file);
  // A clip with only a wave source is not moving.
  const bool moving = avi || movie;
  if (still) clip.SetPicture(std::move(still));
  clip.SetSources(std::move(movie), std::move(avi), std::move(wave));

  // Name and media path come from the path as given, not from a fetched or located file.
  clip.SetName(FileNamePart(path));
  clip.SetMediaPath(path);
  if (clip.Picture()) {
    // Only a clip with a picture gets its clip variables and a bound source rectangle, and only a
    // moving one gets its time mapper reset.
    clip.DeclareClipVariables(moving);
    clip.RectEditor(0).Bind(&clip, kVarSourceLeft, kVarSourceTop, kVarSourceRight, kVarSourceBottom);
    if (moving) clip.ResetTimeMapper();
  } else {
    // A clip without a picture has no rectangle to edit.
    clip.RectEditor(0).Bind(nullptr, 0, 0, 0, 0);
  }
  // A clip with sound is marked so in its record; its blocks of sound are kept by the mixer.
  clip.Record().import_marker = clip.HasSound() ? 10000 : 0;
  // Apply runs last, after sources, picture, variables and bindings are set.
  clip.Apply();
  return true;
}

std::unique_ptr<Clip> ImportNewClip(Clip& container, const std::string& path, std::string* reason) {
  auto clip = std::make_unique<Clip>();
  // Services and parent are set before importing so that the status line reaches the container.
  clip->SetServices(container.Surfaces(), container.App());
  clip->SetParent(&container);
  if (!ImportMedia(*clip, path, reason)) return nullptr;
  // Length is in milliseconds. A movie's seconds are scaled and clamped to the int32 range (12.5 s
  // gives 12500), and an AVI or wave source gives its own milliseconds. Otherwise 10000 applies.
  std::int32_t length = 10000;
  if (const MediaSource* movie = clip->MovieSource()) {
    length = static_cast<std::int32_t>(std::clamp(movie->LengthSeconds() * 1000, 0.0, 2147483647.0));
  } else if (const MediaSource* source = clip->AviSource() ? clip->AviSource() : clip->WaveSource()) {
    length = source->LengthMs();
  }
  clip->SetLength(length);
  clip->SetParent(nullptr);  // AddSubClip joins it to the container again
  return clip;
}

void RegisterMediaImport() {
  // The hook drops the reason, so project loading learns only success or failure.
  Factories().import_media = [](Clip& clip, const std::string& path) { return ImportMedia(clip, path); };
}

std::string ClipInfoText(const Clip& clip) {
  std::string text = Text(kTextClipName) + ": " + clip.Name() + "\n";
  MediaSource* movie = clip.MovieSource();
  MediaSource* avi = clip.AviSource();
  MediaSource* wave = clip.WaveSource();
  std::string type;
  // A wave source means audio. Movie or AVI sources are judged by their streams, and an AVI
  // without video gets no type line. Then comes a generator's type, else still image or unknown.
  if (wave) {
    type = Text(kTextAudio);
  } else if (movie || avi) {
    MediaSource* source = movie ? movie : avi;
    const bool picture = source->HasVideo();
    if (picture && source->HasAudio()) {
      type = Text(kTextAudioVideo);
    } else if (picture) {
      type = Text(kTextVideo);
    } else if (movie) {
      type = Text(kTextAudio);
    }
  } else if (clip.Generator()) {
    type = Text(clip.Generator()->Type());
  } else {
    type = Text(clip.Picture() ? kTextStillImage : kTextUnknown);
  }
  if (!type.empty()) {
    text += Text(kTextClipType) + ": " + type + "\n\n";
    if (clip.Generator()) clip.Generator()->AppendInfo(text);
  }
  // snprintf cuts each line at 256 bytes.
  char line[256];
  // Movie length is given in seconds, AVI and wave in milliseconds, and the line appears only for
  // a positive length.
  const double seconds = movie  ? movie->LengthSeconds()
                         : avi  ? avi->LengthMs() / 1000.0
                         : wave ? wave->LengthMs() / 1000.0
                                : 0;
  if ((movie || avi || wave) && seconds > 0) {
    std::snprintf(line, sizeof line, "%s: %0.3f %s\n", Text(kTextLength).c_str(), seconds, Text(kTextSeconds).c_str());
    text += line;
  }
  // Dimensions are omitted for generated clips.
  if (clip.Picture() && !clip.Generator()) {
    std::snprintf(line, sizeof line, "%s: %d/%d\n", Text(kTextDimensions).c_str(), clip.Picture()->Width(),
                  clip.Picture()->Height());
    text += line;
  }
  // The audio format comes from the first source with sound, in the order movie, AVI, wave.
  MediaSource* sound = (movie && movie->HasAudio()) ? movie
                       : (avi && avi->HasAudio())   ? avi
                       : (wave && wave->HasAudio()) ? wave
                                                    : nullptr;
  if (sound) {
    const PcmFormat& f = sound->AudioFormat();
    std::snprintf(line, sizeof line, "%s: %d Hz, / %d Bits / %d Chan.\n", Text(kCmdAudioFormat).c_str(),
                  static_cast<int>(f.samples_per_second), static_cast<int>(f.bits_per_sample),
                  static_cast<int>(f.channels));
    text += line;
  }
  return text;
}

void ShowClipInfo(const Clip& clip) {
  AppDialogs().MessageBox(Text(kCmdClipInfo), ClipInfoText(clip), MessageButtons::kOk, MessageIcon::kInformation);
}

}  // namespace corvex
