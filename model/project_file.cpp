#include "model/project_file.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "app/ids.h"
#include "model/clip.h"
#include "model/record_io.h"
#include "platform/file_io.h"

namespace corvex {

AddressDownloads& ProjectDownloader() {
  static AddressDownloads downloads;
  return downloads;
}

FetchResult FetchAddress(const std::string& address, std::string* local, std::string* reason) {
  const AddressDownloads& downloads = ProjectDownloader();
  if (!downloads.download || !downloads.place) return FetchResult::kNoDownloader;
  std::string path = downloads.place(address);
  std::string why;
  if (path.empty()) {
    why = "no folder for downloads";
  } else if (!downloads.download(address, path, &why)) {
    // A broken transfer leaves its first bytes behind; nothing may open them as the file.
    std::remove(path.c_str());
    path.clear();
  }
  if (path.empty()) {
    if (reason) *reason = why.empty() ? "cannot download " + address : why;
    return FetchResult::kFailed;
  }
  *local = std::move(path);
  return FetchResult::kDone;
}

bool SaveProjectFile(Clip& root, const std::string& path, std::string* reason) {
  const WriteResult written = WriteFileAtomically(path, [&root](std::FILE* f) { return root.Save(f) != 0; });
  if (reason) *reason = written.reason;
  return written.ok;
}

LoadOutcome LoadProjectStream(Clip& root, std::FILE* file) {
  LoadOutcome outcome;
  outcome.opened = true;
  // A project begins with the length of its root's record, which no other kind of file is likely to hold.
  const long start = std::ftell(file);
  std::uint32_t first_length = 0;
  outcome.recognised = ReadBytes(file, &first_length, sizeof first_length) && first_length > sizeof first_length &&
                       first_length <= sizeof(ClipRecord) && start >= 0 && std::fseek(file, start, SEEK_SET) == 0;
  if (!outcome.recognised) return outcome;
  outcome.rebuilt = root.Load(file) != 0;
  // Bytes after the project mean the file is not what it claims to be.
  outcome.read_whole = !root.LoadReadFailed() && std::fgetc(file) == EOF;
  outcome.rebuilt = outcome.rebuilt && outcome.read_whole;
  outcome.limit = root.LoadLimitHit();
  return outcome;
}

LoadProblem ProblemOf(const LoadOutcome& outcome) {
  if (!outcome.opened) return LoadProblem::kCannotOpen;
  if (outcome.read_whole) return LoadProblem::kNone;
  if (!outcome.recognised) return LoadProblem::kNotAProject;
  switch (outcome.limit) {
    case LoadLimit::kNesting: return LoadProblem::kTooDeep;
    case LoadLimit::kSubClips: return LoadProblem::kTooManyClips;
    case LoadLimit::kEffects: return LoadProblem::kTooManyEffects;
    case LoadLimit::kNone: break;
  }
  return LoadProblem::kDamaged;
}

LoadOutcome LoadProjectFile(Clip& root, const std::string& path) {
  std::string reason;
  std::FILE* f = OpenRegularFile(path, &reason);
  if (!f) {
    LoadOutcome outcome;
    outcome.reason = reason;
    return outcome;
  }
  const LoadOutcome outcome = LoadProjectStream(root, f);
  std::fclose(f);
  return outcome;
}

int Clip::Save(std::FILE* file) {
  record_.sub_clip_count = sub_count_;
  record_.container = container_ ? 1 : 0;
  record_.video_effect_count = video_effects_.Count();
  record_.audio_effect_count = audio_effects_.Count();
  record_.grid = grid_.Settings();
  record_.type = type_;
  record_.audio_master_index = -1;
  for (int i = 0; i < sub_count_; ++i) {
    if (SubClip(i) == audio_master_) record_.audio_master_index = i;
  }
  record_.auto_adjust = auto_adjust_;
  video_effects_.StoreTypes(record_.video_effect_types);
  audio_effects_.StoreTypes(record_.audio_effect_types);
  if (!WriteRecord(file, &record_, sizeof record_)) return 0;
  if (!variables_.Save(file)) return 0;
  bool effects_saved = true;
  ForEachEffect([&](TimedObject& e) { effects_saved = effects_saved && e.Save(file) != 0; });
  if (!effects_saved) return 0;
  for (int i = 0; i < sub_count_; ++i) {
    if (!SubClip(i)->Save(file)) return 0;
  }
  return 1;
}

int Clip::Load(std::FILE* file) {
  return LoadNested(file, 0);
}

namespace {
/// Reads and drops the records of an effect that no factory makes; they are a variable set.
bool SkipEffectRecords(std::FILE* file) {
  VariableSet nothing;
  return nothing.Load(file);
}

}  // namespace

int Clip::LoadNested(std::FILE* file, int depth) {
  read_failed_ = false;
  load_limit_ = LoadLimit::kNone;
  if (depth > kMaxNesting) {
    read_failed_ = true;
    load_limit_ = LoadLimit::kNesting;
    return 0;
  }
  int result = 1;
  const auto damaged = [this, &result] {
    read_failed_ = true;
    result = 0;
  };
  // A project beyond one of the limits is not read further: what follows would be read out of step.
  const auto beyond = [this, &damaged](LoadLimit limit) {
    damaged();
    load_limit_ = limit;
  };
  Hold();
  DestroyContents();
  ClearSelection();

  auto buffer = std::make_unique<ClipRecord>();
  if (ReadRecord(file, buffer.get(), sizeof(ClipRecord)) != RecordStatus::kOk) damaged();
  record_ = *buffer;
  type_ = record_.type;
  auto_adjust_ = record_.auto_adjust;

  ModelFactories& factories = Factories();
  if (type_ == kTypeText || type_ == kTypeGradient) {
    generator_ = factories.generator ? factories.generator(type_, *this) : nullptr;
    if (!generator_) result = 0;
    record_ = *buffer;
  } else if (type_ == kTypeSubArrangement) {
    DeclareClipVariables(true);
    container_ = true;
    SetVideoFormat(record_.video_format);
  } else {
    // The root stays a container whatever the file says; it holds the project.
    container_ = is_root_ || record_.container != 0;
    if (!container_) {
      if (Name().empty() || MediaPath().empty() || !factories.import_media ||
          !factories.import_media(*this, MediaPath())) {
        result = 0;
      }
    }
  }
  {
    const std::string path = MediaPath();
    record_ = *buffer;
    SetMediaPath(path);
  }
  grid_.SetSettings(record_.grid);

  if (!variables_.Load(file)) damaged();
  SetLength(record_.length);
  SetStart(record_.start);
  offset_ = record_.offset;
  SetOffset(record_.offset);

  // Effects: each type is made by its factory; a type none makes is skipped through its records.
  if (record_.video_effect_count > kMaxEffects || record_.audio_effect_count > kMaxEffects) beyond(LoadLimit::kEffects);
  const int video_types = read_failed_ ? 0 : std::clamp(record_.video_effect_count, 0, kMaxEffects);
  const int audio_types = read_failed_ ? 0 : std::clamp(record_.audio_effect_count, 0, kMaxEffects);
  for (int pass = 0; pass < 2; ++pass) {
    const bool video = pass == 0;
    const int count = video ? video_types : audio_types;
    const std::int32_t* types = video ? record_.video_effect_types : record_.audio_effect_types;
    const EffectCreator create = video ? factories.video_effect : factories.audio_effect;
    for (int i = 0; i < count; ++i) {
      std::unique_ptr<TimedObject> effect = create ? create(types[i], this, application_, surface_manager_) : nullptr;
      if (!effect) {
        result = 0;
        if (!SkipEffectRecords(file)) damaged();
        continue;
      }
      effect->SetType(types[i]);
      if (!effect->Load(file)) damaged();
      AttachChild(this, effect.get());
      AppendEffect(video, std::move(effect));
    }
  }

  if (container_ && !read_failed_) {
    if (record_.sub_clip_count > kMaxSubClips) {
      beyond(LoadLimit::kSubClips);
    } else if (record_.sub_clip_count < 0) {
      damaged();
    } else {
      for (int i = 0; i < record_.sub_clip_count; ++i) {
        // Every sub-clip needs a whole record; a count the file cannot hold ends here, not in 512 empty clips.
        const long long left = BytesLeft(file);
        if (left >= 0 && left < static_cast<long long>(sizeof(ClipRecord))) {
          damaged();
          break;
        }
        auto sub = std::make_unique<Clip>();
        Clip* s = sub.get();
        s->parent_ = this;
        s->SetServices(surface_manager_, application_);
        sub_clips_[static_cast<std::size_t>(sub_count_++)] = std::move(sub);
        SetCurrentClip(s);
        if (!s->LoadNested(file, depth + 1)) result = 0;
        if (s->read_failed_) {
          // The rest of the file is out of step with the records; reading on would only build garbage.
          damaged();
          load_limit_ = s->load_limit_;
          break;
        }
        if (i == record_.audio_master_index && !s->HasPicture() && s->Audible()) audio_master_ = s;
      }
    }
    WaitForWorker();
    PropagateGrid();
    SetVideoFormat(record_.video_format);
    SetAudioFormat(record_.audio_format);
    SetFrameRate(record_.frame_rate);
  }

  // The page opens on the chain that shapes what the clip shows or sounds like: its last opacity effect,
  // or for a clip that only sounds its last volume effect.
  const bool video = Visible();
  if (video || Audible()) {
    EffectChain& chain = Effects(video);
    const std::span<const StringId> shaping =
        video ? std::span<const StringId>(kOpacityEffectTypes) : std::span<const StringId>(kVolumeEffectTypes);
    for (int i = chain.Count() - 1; i >= 0; --i) {
      if (std::find(shaping.begin(), shaping.end(), chain.At(i)->Type()) == shaping.end()) continue;
      SelectEffect(video, i);
      break;
    }
  }
  Release();
  Apply();
  return result;
}

}  // namespace corvex
