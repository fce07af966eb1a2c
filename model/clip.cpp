#include "model/clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/global_settings.h"
#include "app/ids.h"
#include "app/root_element.h"
#include "app/time_math.h"
#include "model/record_io.h"
#include "platform/page_surface.h"

namespace corvex {

namespace {
constexpr int kWorkspaceWidth = 1024;
constexpr int kWorkspaceHeight = 768;
constexpr int kRootTimerId = 1;

/// Copies `text` into a fixed field, cut so that a terminating zero always fits.
template <std::size_t N>
void StoreText(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

template <std::size_t N>
std::string ReadText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}
}  // namespace

WorkerJobs& Jobs() {
  static WorkerJobs jobs;
  return jobs;
}

ClipViewMaker& ClipViews() {
  static ClipViewMaker maker = nullptr;
  return maker;
}

ModelFactories& Factories() {
  static ModelFactories factories;
  return factories;
}

// ---------------------------------------------------------------------------------------------------------
// Construction

Clip::Clip() {
  if (ClipViews()) view_ = ClipViews()(*this);
  SetRange(0, 10000);
  Reset();
  // A fresh envelope holds 0 where it has no keys; only a later Reset ("New Project") makes that 0.5.
  envelope_.SetBounds(kEnvelopeDecl.minimum, kEnvelopeDecl.maximum, kEnvelopeDecl.value);
}

void Clip::InitContainer(SurfaceManager* surfaces, Application* application) {
  container_ = true;
  SetServices(surfaces, application);
  if (view_) view_->AttachControls(surfaces, application);
  grid_.AttachTo(this, surfaces, application);
  SetVideoFormat(kDefaultVideoFormat);
  Apply();
}

std::unique_ptr<Clip> Clip::MakeContainer(SurfaceManager* surfaces, Application* application) {
  auto clip = std::make_unique<Clip>();
  clip->InitContainer(surfaces, application);
  return clip;
}

std::unique_ptr<Clip> Clip::MakeRootContainer(HostWindow* window, SurfaceManager* surfaces, Application* application) {
  auto clip = std::make_unique<Clip>();
  clip->is_root_ = true;
  clip->window_ = window;
  clip->InitContainer(surfaces, application);
  // The window's root has its workspace from the start; a headless root makes it only when asked.
  if (window) clip->GetWorkspaceSurface();
  clip->worker_ = std::make_unique<Worker>();
  Clip* self = clip.get();
  clip->worker_->Start([self](int command, void*) { return self->RunWorkerCommand(command); }, self);
  return clip;
}

std::unique_ptr<Clip> Clip::MakeRoot(HostWindow* window, SurfaceManager* surfaces, Application* application,
                                     const std::function<void(StringId)>& report) {
  // Texts and preferences before the page's controls are attached (they read their skin pictures from
  // them), then the skin pictures and the window's timer.
  LoadRootSettings();
  auto clip = MakeRootContainer(window, surfaces, application);
  StartRoot(
      window, surfaces, report ? report : [](StringId) {});
  return clip;
}

std::unique_ptr<Clip> Clip::MakeDetachedRoot() {
  return MakeRootContainer(nullptr, nullptr, nullptr);
}

Clip::~Clip() {
  Reset();
  if (is_root_) {
    if (worker_) worker_->Destroy();
    worker_.reset();
    workspace_.reset();
    if (window_) window_->StopTimer(kRootTimerId);
  }
  delete rendering_.load(std::memory_order_acquire);
}

int Clip::RunWorkerCommand(int command) {
  WorkerJobs& jobs = Jobs();
  switch (command) {
    case kWorkerPreview:
      if (jobs.preview) jobs.preview(*this);
      return 1;
    case kWorkerMake:
      if (jobs.make) jobs.make(*this);
      return 1;
    case kWorkerPlayback:
      if (jobs.playback) jobs.playback(*this);
      return 1;
    default: return 1;
  }
}

// ---------------------------------------------------------------------------------------------------------
// Holding the worker

PageSurface* Clip::GetWorkspaceSurface() {
  Clip* root = RootClip();
  if (!root->is_root_) return nullptr;
  if (!root->workspace_) {
    auto workspace = std::make_unique<PageSurface>();
    if (!workspace->Resize(kWorkspaceWidth, kWorkspaceHeight)) return nullptr;
    root->workspace_ = std::move(workspace);
  }
  return root->workspace_.get();
}

Clip* Clip::RootClip() {
  Clip* c = this;
  while (c->parent_) {
    auto* p = dynamic_cast<Clip*>(c->parent_);
    if (!p) break;
    c = p;
  }
  return c;
}

void Clip::WaitForWorker() const {
  const Clip* root = const_cast<Clip*>(this)->RootClip();
  if (root->worker_) root->worker_->WaitUntilIdle();
}

void Clip::Hold() {
  WaitForWorker();
  RootClip()->hold_count_.fetch_add(1);
}

void Clip::Release() {
  RootClip()->hold_count_.fetch_sub(1);
}

int Clip::HoldCount() const {
  return const_cast<Clip*>(this)->RootClip()->hold_count_.load();
}

void Clip::PostPreview() {
  Clip* root = RootClip();
  if (!root->worker_ || !root->window_) return;
  // Only a hold stops it: during a make the request waits in the mailbox and is picked up after the make,
  // so the view shows the time set meanwhile.
  if (root->hold_count_.load() > 0) return;
  root->worker_->Post(kWorkerPreview);
}

bool Clip::PostBusyCommand(int command, int busy_bit) {
  Clip* root = RootClip();
  Worker* worker = root->worker_.get();
  if (!worker || !worker->Running() || !worker->WaitUntilIdle()) return false;
  root->stop_flag_.store(0);
  root->busy_bits_.fetch_or(busy_bit);
  if (worker->Post(command) != 0) return true;
  // A quitting worker takes nothing more: the command never starts.
  root->busy_bits_.fetch_and(~busy_bit);
  return false;
}

// ---------------------------------------------------------------------------------------------------------
// Record fields

std::string Clip::Name() const {
  // Names are shown: older files hold them in the Western code page, the program writes UTF-8.
  return RecordTextAsUtf8(ReadText(record_.name));
}
void Clip::SetName(const std::string& name) {
  StoreText(record_.name, name);
}
std::string Clip::MediaPath() const {
  return ReadText(record_.media_path);
}
void Clip::SetMediaPath(const std::string& path) {
  StoreText(record_.media_path, path);
}

int Clip::SetRange(std::int32_t start, std::int32_t length) {
  SetStart(start);
  SetLength(length);
  return kResultChanged;
}

int Clip::SetStart(std::int32_t t) {
  start_ = t;
  record_.start = t;
  return kResultChanged;
}

int Clip::SetLength(std::int32_t length) {
  length_ = length;
  record_.length = length;
  return kResultChanged;
}

int Clip::SetOffset(std::int32_t o) {
  const int r = TimedObject::SetOffset(o);
  record_.offset = offset_;
  return r;
}

bool Clip::ActiveAt(std::int32_t t) const {
  // 64-bit so that a clip near the end of the time range does not wrap.
  return start_ <= t && static_cast<std::int64_t>(t) <= static_cast<std::int64_t>(start_) + length_;
}

// ---------------------------------------------------------------------------------------------------------
// Derived tests

bool Clip::HasPicture() const {
  if (container_) {
    for (int i = 0; i < sub_count_; ++i) {
      if (SubClip(i)->HasPicture()) return true;
    }
    return false;
  }
  // A generated clip makes its picture when it is first drawn.
  return picture_ != nullptr || generator_ != nullptr;
}

bool Clip::HasSound() const {
  if (container_) {
    for (int i = 0; i < sub_count_; ++i) {
      if (SubClip(i)->HasSound()) return true;
    }
    return false;
  }
  return (movie_source_ && movie_source_->HasAudio()) || (avi_source_ && avi_source_->HasAudio()) ||
         (wave_source_ && wave_source_->HasAudio());
}

bool Clip::Audible() const {
  if (record_.audio_mute) return false;
  if (container_) {
    for (int i = 0; i < sub_count_; ++i) {
      if (SubClip(i)->Audible()) return true;
    }
    return false;
  }
  return HasSound();
}

bool Clip::Visible() const {
  if (record_.video_mute) return false;
  if (container_) {
    for (int i = 0; i < sub_count_; ++i) {
      if (SubClip(i)->Visible()) return true;
    }
    return false;
  }
  return HasPicture();
}

std::int32_t Clip::SourceTime(std::int32_t t) const {
  const MediaSource* source = movie_source_ ? movie_source_.get() : avi_source_.get();
  if (!source || !picture_ || variables_.FindById(kVarClipTimeMapper) < 0) return t;
  const double mapped = static_cast<double>(source->LengthMs()) * variables_.ValueAt(kVarClipTimeMapper, t);
  if (!std::isfinite(mapped)) return 0;
  // Truncated to whole milliseconds, but a product a rounding error short of the next one is that one: the
  // identity mapper over 3,000 ms gives 919.9999999 at 920, which would show a frame twice and skip the next.
  const double whole = std::floor(mapped);
  const double ms = mapped - whole > 1 - 1e-6 ? whole + 1 : std::trunc(mapped);
  return ClampTime(static_cast<std::int64_t>(std::clamp(ms, -9.2e18, 9.2e18)));
}

void Clip::ResetTimeMapper() {
  Variable* mapper = variables_.ById(kVarClipTimeMapper);
  if (!mapper) return;
  const MediaSource* source = movie_source_ ? movie_source_.get()
                              : avi_source_ ? avi_source_.get()
                                            : wave_source_.get();
  mapper->ClearKeys();
  mapper->SetKey(0, 0.0);
  mapper->SetKey(source ? source->LengthMs() : length_, 1.0);
}

void Clip::DeclareClipVariables(bool mapper) {
  variables_.DeclareAll(kRectangleVariables);
  variables_.Declare(kClipVariablesHeading);
  if (mapper) variables_.Declare(kClipTimeMapperDecl);
  variables_.Declare(kPreEffectOpacityDecl);
}

void Clip::SetPicture(std::unique_ptr<Surface> picture) {
  own_picture_ = std::move(picture);
  picture_ = own_picture_.get();
  picture_borrowed_ = false;
  ++picture_generation_;
  if (picture_ && !container_) frame_rect_ = Rect{0, 0, picture_->Width(), picture_->Height()};
}

void Clip::SetGenerator(std::unique_ptr<ClipGenerator> generator) {
  if (generator_) ForgetChild(dynamic_cast<Element*>(generator_.get()));
  generator_ = std::move(generator);
}

void Clip::SetSources(std::unique_ptr<MediaSource> movie, std::unique_ptr<MediaSource> avi,
                      std::unique_ptr<MediaSource> wave) {
  // A picture borrowed from a source that goes would be left dangling.
  if (picture_borrowed_ && !container_) {
    picture_ = nullptr;
    picture_borrowed_ = false;
  }
  movie_source_ = std::move(movie);
  avi_source_ = std::move(avi);
  wave_source_ = std::move(wave);
  // Without a picture of its own, the clip shows the frames its AVI source (else its movie source) reads.
  if (!picture_ && !container_) {
    for (MediaSource* source : {avi_source_.get(), movie_source_.get()}) {
      Surface* frame = source ? source->FrameSurface() : nullptr;
      if (!frame) continue;
      picture_ = frame;
      picture_borrowed_ = true;
      ++picture_generation_;
      frame_rect_ = Rect{0, 0, frame->Width(), frame->Height()};
      break;
    }
  }
}

MediaSource* Clip::FrameSource() const {
  for (MediaSource* source : {avi_source_.get(), movie_source_.get()}) {
    if (source && picture_ && source->FrameSurface() == picture_) return source;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Effects

bool Clip::AppendEffect(bool video, std::unique_ptr<TimedObject> effect) {
  TimedObject* e = effect.get();
  if (!Effects(video).Append(std::move(effect))) return false;
  AddChild(e);
  return true;
}

void Clip::MoveEffect(bool video, int from, int to) {
  Effects(video).Move(from, to);
}

void Clip::DeleteEffect(bool video, int index) {
  EffectChain& chain = Effects(video);
  if (index < 0 || index >= chain.Count()) return;
  Hold();
  ForgetChild(chain.At(index));
  chain.Remove(index).reset();
  Release();
}

void Clip::SelectEffect(bool video, int index) {
  if (Effects(video).Select(index)) effect_panel_ = video ? 2 : 1;
}

void Clip::ForEachEffect(const std::function<void(TimedObject&)>& f) const {
  for (const EffectChain* chain : {&video_effects_, &audio_effects_}) {
    for (int i = 0; i < chain->Count(); ++i) f(*chain->At(i));
  }
}

// ---------------------------------------------------------------------------------------------------------
// Apply, Undo, Reset

int Clip::Apply() {
  backup_ = record_;
  TimedObject::Apply();
  envelope_.Commit();
  for (int i = 0; i < sub_count_; ++i) SubClip(i)->Apply();
  ForEachEffect([](TimedObject& e) { e.Apply(); });
  FitToContents();
  return kResultRedraw;
}

int Clip::Undo() {
  if (pending_) {
    record_ = backup_;
    // A move in time is not part of the undo step.
    record_.start = start_;
    record_.length = length_;
    record_.offset = offset_;
  }
  TimedObject::Undo();
  envelope_.Revert();
  for (int i = 0; i < sub_count_; ++i) SubClip(i)->Undo();
  ForEachEffect([](TimedObject& e) { e.Undo(); });
  FitToContents();
  return kResultRedraw;
}

void Clip::DestroyContents() {
  if (generator_) ForgetChild(dynamic_cast<Element*>(generator_.get()));
  generator_.reset();
  // The lists are emptied before anything is destroyed: a clip going away may still walk the tree (its
  // own reset asks the root to hold the worker) and must not meet half-destroyed entries.
  std::array<std::unique_ptr<Clip>, kMaxSubClips> subs;
  std::swap(subs, sub_clips_);
  // Effects are shown on the clip's page; take them off it before they go.
  if (view_) view_->ForgetEffects();
  captured_child_ = nullptr;
  auto video = video_effects_.TakeAll();
  auto audio = audio_effects_.TakeAll();
  sub_count_ = 0;
  audio_master_ = nullptr;
  current_clip_ = nullptr;
  selection_count_ = 0;
  for (auto& c : subs) c.reset();
  for (auto& e : video) e.reset();
  for (auto& e : audio) e.reset();
}

int Clip::Reset() {
  Hold();
  DestroyContents();
  ClearSelection();
  movie_source_.reset();
  avi_source_.reset();
  wave_source_.reset();
  own_picture_.reset();
  picture_ = nullptr;
  picture_borrowed_ = false;
  for (auto& fb : frame_buffers_) fb.reset();

  std::memset(static_cast<void*>(&record_), 0, sizeof record_);
  start_ = 0;
  length_ = 10000;
  offset_ = 0;
  current_time_ = 0;
  record_.start = 0;
  record_.length = 10000;
  record_.offset = 0;
  record_.audio_master_index = -1;
  record_.audio_format = kDefaultAudioFormat;
  record_.video_format = kDefaultVideoFormat;
  record_.frame_rate = kDefaultFrameRate;
  record_.make_audio = 1;
  record_.auto_adjust = 1;
  frame_rate_ = FramesPerSecond(kDefaultFrameRate);
  backup_ = record_;

  pending_ = 1;
  auto_adjust_ = 1;
  effect_panel_ = 0;
  ClearSelection();
  grid_.AttachTo(this, surface_manager_, application_);
  envelope_.ClearKeys();
  envelope_.Commit();
  envelope_.SetBounds(kEnvelopeDecl.minimum, kEnvelopeDecl.maximum, kEnvelopeResetDefault);
  variables_.SetCurrentTime(0);
  Release();
  return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Tree operations

bool Clip::IsSelected(const Clip* clip) const {
  for (int i = 0; i < selection_count_; ++i) {
    if (selection_[static_cast<std::size_t>(i)] == clip) return true;
  }
  return false;
}

int Clip::AddSubClip(std::unique_ptr<Clip> clip) {
  if (!clip || sub_count_ >= kMaxSubClips) return 0;
  // The worker walks the tree without locks: it must be idle while the list changes.
  Hold();
  Clip* c = clip.get();
  c->parent_ = this;
  c->SetServices(surface_manager_, application_);
  sub_clips_[static_cast<std::size_t>(sub_count_++)] = std::move(clip);
  selection_count_ = 0;
  SetCurrentClip(c);
  PropagateGrid();
  Release();
  MoveRootTime(0);
  c->Apply();
  return kResultRedraw;
}

void Clip::DeleteSubClip(Clip* clip) {
  // The worker walks the tree without locks: it must be idle while the list changes.
  Hold();
  std::unique_ptr<Clip> going;
  selection_count_ = 0;
  if (audio_master_ == clip) audio_master_ = nullptr;
  for (int i = 0; i < sub_count_; ++i) {
    if (SubClip(i) != clip) continue;
    going = std::move(sub_clips_[static_cast<std::size_t>(i)]);
    for (int j = i; j + 1 < sub_count_; ++j) {
      sub_clips_[static_cast<std::size_t>(j)] = std::move(sub_clips_[static_cast<std::size_t>(j + 1)]);
    }
    --sub_count_;
    break;
  }
  if (current_clip_ == clip) current_clip_ = nullptr;
  ClearSelection();
  Release();
  // Out of the tree now; its own clean-up holds the worker again while it goes.
  going.reset();
}

void Clip::SetCurrentClip(Clip* clip) {
  if (!clip) {
    ClearSelection();
    return;
  }
  current_clip_ = clip;
  if (!IsSelected(clip) && selection_count_ < kMaxSubClips) {
    selection_[static_cast<std::size_t>(selection_count_++)] = clip;
  }
}

void Clip::ClearSelection() {
  selection_count_ = 0;
  if (sub_count_ > 0) {
    current_clip_ = SubClip(0);
    selection_[0] = current_clip_;
    selection_count_ = 1;
  } else {
    current_clip_ = nullptr;
    if (container_) Apply();
  }
}

bool Clip::FitToContents() {
  if (!container_ || sub_count_ == 0) return false;
  const std::int32_t old_length = length_;
  const std::int32_t old_span = record_.view_span;
  std::int64_t first = 999999999;
  std::int64_t last = -999999999;
  for (int i = 0; i < sub_count_; ++i) {
    const Clip* c = SubClip(i);
    first = std::min<std::int64_t>(first, c->start_);
    last = std::max<std::int64_t>(last, static_cast<std::int64_t>(c->start_) + c->length_);
  }
  if (!auto_adjust_) {
    first = std::min<std::int64_t>(first, record_.make_start);
    last = std::max<std::int64_t>(last, record_.make_end);
  }
  const auto shift = static_cast<std::int32_t>(first);
  if (shift != 0) {
    for (int i = 0; i < sub_count_; ++i) SubClip(i)->SetStart(TimeSum(SubClip(i)->start_, 0, shift));
    if (!auto_adjust_) {
      record_.make_start = TimeSum(record_.make_start, 0, shift);
      record_.make_end = TimeSum(record_.make_end, 0, shift);
    }
  }
  const auto new_length = static_cast<std::int32_t>(std::clamp<std::int64_t>(last - first, 0, 2147483647));
  // The root starts at 0. A sub-arrangement keeps its contents where they were on its parent's time line:
  // it starts later by as much as they moved earlier, instead of jumping to the start of its parent.
  SetRange(is_root_ || !parent_ ? 0 : TimeSum(start_, shift), new_length);
  if (auto_adjust_) {
    record_.make_start = 0;
    record_.make_end = new_length;
  }
  backup_.make_start = record_.make_start;
  backup_.make_end = record_.make_end;

  if (old_length == old_span) {
    record_.view_start = 0;
    record_.view_span = new_length;
  }
  record_.view_start = TimeSum(record_.view_start, 0, shift);
  if (record_.view_span >= new_length) {
    record_.view_start = 0;
    record_.view_span = new_length;
  } else {
    record_.view_start = std::clamp(record_.view_start, 0, TimeSum(new_length, 0, record_.view_span));
  }

  MoveRootTime(TimeSum(0, 0, shift));
  if (current_time_ < 0) {
    MoveRootTime(TimeSum(0, 0, current_time_));
  } else if (current_time_ > new_length) {
    MoveRootTime(TimeSum(new_length, 0, current_time_));
  }
  return true;
}

void Clip::PropagateGrid() {
  const GridSettings& g = grid_.Settings();
  for (int i = 0; i < sub_count_; ++i) {
    Clip* c = SubClip(i);
    if (c->container_) continue;
    c->grid_.SetSettings(g);
    c->ForEachEffect([&g](TimedObject& e) { e.Grid().SetSettings(g); });
  }
  ForEachEffect([&g](TimedObject& e) { e.Grid().SetSettings(g); });
}

bool Clip::SetVideoFormat(StringId id) {
  if (!container_) return true;
  const VideoFormat f = VideoFormatSize(id);
  record_.video_format = id;
  backup_.video_format = id;
  frame_rect_ = Rect{0, 0, f.width, f.height};
  // Pictures of another size go; the new ones are made when the arrangement is first composed, so a
  // project that is only loaded (or listed) holds no pictures.
  for (auto& fb : frame_buffers_) {
    if (fb && (fb->Width() != f.width || fb->Height() != f.height)) fb.reset();
  }
  if (!is_root_) {
    // A sub-arrangement shows its composite as its picture.
    own_picture_.reset();
    picture_ = frame_buffers_[kFrameOutput].get();
    picture_borrowed_ = true;
  }
  ++picture_generation_;
  // The window's page shows the root's pictures from its own thread: they are there from the start.
  if (is_root_ && window_) return MakeFrameBuffer(kFrameOutput) && MakeFrameBuffer(kFramePreview);
  return true;
}

void Clip::ReleaseFrameBuffer(int role) {
  if (role < 0 || role >= kFrameBufferCount) return;
  auto& fb = frame_buffers_[static_cast<std::size_t>(role)];
  if (role == kFrameOutput && picture_ == fb.get()) picture_ = nullptr;
  fb.reset();
}

bool Clip::MakeFrameBuffer(int role) {
  if (!container_ || role < 0 || role >= kFrameBufferCount) return false;
  auto& fb = frame_buffers_[static_cast<std::size_t>(role)];
  if (!fb) {
    fb = Surface::Create(frame_rect_.Width(), frame_rect_.Height());
    if (!fb) return false;
    if (role == kFrameOutput && !is_root_) picture_ = fb.get();
  }
  return true;
}

bool Clip::SetAudioFormat(StringId id) {
  record_.audio_format = id;
  backup_.audio_format = id;
  for (int i = 0; i < sub_count_; ++i) {
    if (SubClip(i)->container_) SubClip(i)->SetAudioFormat(id);
  }
  return true;
}

int Clip::SetFrameRate(StringId id) {
  frame_rate_ = FramesPerSecond(id);
  record_.frame_rate = id;
  backup_.frame_rate = id;
  return ProcessResult(kResultRedraw);
}

// ---------------------------------------------------------------------------------------------------------
// Time

int Clip::SetCurrentTime(std::int32_t parent_time) {
  current_time_ = TimeSum(parent_time, offset_, start_);
  variables_.SetCurrentTime(current_time_);
  if (container_) {
    // Keep the current time in the middle of the visible part where the range allows.
    const std::int32_t span = record_.view_span;
    std::int32_t view = std::max(start_, TimeSum(current_time_, 0, span / 2));
    view = std::min(view, TimeSum(start_, length_, span));
    record_.view_start = view;
  }
  for (int i = 0; i < sub_count_; ++i) SubClip(i)->SetCurrentTime(current_time_);
  ForEachEffect([this](TimedObject& e) { e.SetCurrentTime(current_time_); });
  if (is_root_) PostPreview();
  return kResultRedraw;
}

// ---------------------------------------------------------------------------------------------------------
// New clips, the make range, mutes

int Clip::PlaceNewClip(std::unique_ptr<Clip> clip, bool grow) {
  if (!container_ || !clip || sub_count_ >= kMaxSubClips) return 0;
  clip->SetStart(current_time_);
  clip->Record().track = 0;
  const std::int64_t start = clip->GetStart();
  const std::int64_t end = start + clip->GetLength();
  bool overlap = false;
  for (int i = 0; i < sub_count_; ++i) {
    const Clip* c = SubClip(i);
    if (c->record_.track != 0) continue;
    // Clips that only touch do not overlap.
    if (std::max<std::int64_t>(start, c->start_) <
        std::min<std::int64_t>(end, static_cast<std::int64_t>(c->start_) + c->length_)) {
      overlap = true;
    }
  }
  if (overlap) {
    for (int i = 0; i < sub_count_; ++i) ++SubClip(i)->record_.track;
  }
  if (grow && end > length_) SetLength(ClampTime(end));
  return AddSubClip(std::move(clip));
}

std::unique_ptr<Clip> Clip::MakeMediaClip(StringId type) {
  std::unique_ptr<Clip> clip;
  if (type == kTypeSubArrangement) {
    clip = MakeContainer(surface_manager_, application_);
    clip->SetType(kTypeSubArrangement);
    clip->DeclareClipVariables(true);
    clip->SetName(Text(kTypeSubArrangement));
    clip->SetMediaPath("");
  } else if (type == kTypeText || type == kTypeGradient) {
    clip = std::make_unique<Clip>();
    clip->SetServices(surface_manager_, application_);
    std::unique_ptr<ClipGenerator> generator = Factories().generator ? Factories().generator(type, *clip) : nullptr;
    if (!generator) return nullptr;
    clip->SetGenerator(std::move(generator));
  }
  return clip;
}

int Clip::SetMakeRange(bool start, std::int32_t t) {
  if (!container_) return 0;
  const std::int64_t end = static_cast<std::int64_t>(start_) + length_;
  const bool ok =
      start ? (start_ <= t && t < record_.make_end && t <= end) : (t >= start_ && t > record_.make_start && t <= end);
  if (!ok) return 0;
  (start ? record_.make_start : record_.make_end) = t;
  (start ? backup_.make_start : backup_.make_end) = t;
  FitToContents();
  return kResultRedraw;
}

void Clip::ToggleMute(bool video) {
  std::int32_t& mute = video ? record_.video_mute : record_.audio_mute;
  mute = !mute;
}

// ---------------------------------------------------------------------------------------------------------
// The page: what the clip's view shows and does

bool Clip::AddChild(Element* child) {
  return view_ ? view_->AddChild(child) : true;
}

void Clip::ForgetChild(Element* child) {
  if (view_) view_->ForgetChild(child);
  if (captured_child_ == child) captured_child_ = nullptr;
}

bool Clip::ShowTooltip(StringId text, int left, int top, int right, int bottom) {
  if (view_ && view_->ShowTooltip(text, Rect{left, top, right, bottom})) return true;
  if (parent_) return Element::ShowTooltip(text, left, top, right, bottom);
  return false;
}

int Clip::ShowHelp(StringId topic) {
  if (view_ && view_->ShowHelp(topic)) return topic;
  return Element::ShowHelp(topic);
}

Rect Clip::Layout(int left, int top, int right, int bottom) {
  rect_ = Rect{left, top, right, bottom};
  if (view_) view_->Layout(rect_);
  return rect_;
}

int Clip::OnMouse(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) {
  return view_ ? view_->OnMouse(window, message, x, y, keys) : ProcessResult(0);
}

bool Clip::OnCommand(HostWindow* window, StringId command, int* out_flags) {
  return view_ ? view_->OnCommand(window, command, out_flags) : Control::OnCommand(window, command, out_flags);
}

void Clip::ClearCachedMarks() {
  frame_cached_ = false;
  for (int i = 0; i < sub_count_; ++i) SubClip(i)->ClearCachedMarks();
}

int Clip::ProcessResult(int flags) {
  if (flags & kResultInvalidate) frame_cached_ = false;
  flags = Control::ProcessResult(flags);
  return view_ ? view_->AfterResult(flags) : flags;
}

RendererState* Clip::AdoptRendering(std::unique_ptr<RendererState> state) {
  RendererState* expected = nullptr;
  if (rendering_.compare_exchange_strong(expected, state.get(), std::memory_order_acq_rel)) return state.release();
  return expected;
}

}  // namespace corvex
