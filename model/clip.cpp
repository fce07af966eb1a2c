#include "model/clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/global_settings.h"
#include "app/message_box.h"
#include "app/root_element.h"
#include "app/time_math.h"
#include "model/project.h"
#include "model/record_io.h"
#include "platform/page_painter.h"
#include "platform/picture_file.h"

namespace corvex {

namespace {
constexpr int kWorkspaceWidth = 1024;
constexpr int kWorkspaceHeight = 768;
constexpr int kRootTimerId = 1;
constexpr StringId kOpacityTypes[] = {103, 111, 182, 106};
constexpr StringId kVolumeType = 142;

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

ModelFactories& Factories() {
  static ModelFactories factories;
  return factories;
}

// ---------------------------------------------------------------------------------------------------------
// Construction

Clip::Clip() {
  SetRange(0, 10000);
  Reset();
}

void Clip::AttachControls(SurfaceManager* surfaces, Application* application) {
  for (int i = 0; i < kClipPageControlCount; ++i) {
    controls_[static_cast<std::size_t>(i)].Attach(this, surfaces, application, kClipPageControls[i],
                                                  kClipPageControls[i]);
  }
}

void Clip::InitContainer(SurfaceManager* surfaces, Application* application) {
  container_ = true;
  SetServices(surfaces, application);
  AttachControls(surfaces, application);
  grid_.AttachTo(this, surfaces, application);
  SetVideoFormat(kDefaultVideoFormat);
  Apply();
}

std::unique_ptr<Clip> Clip::MakeContainer(SurfaceManager* surfaces, Application* application) {
  auto clip = std::make_unique<Clip>();
  clip->InitContainer(surfaces, application);
  return clip;
}

std::unique_ptr<Clip> Clip::MakeRoot(HostWindow* window, SurfaceManager* surfaces, Application* application,
                                     const std::function<void(StringId)>& report) {
  auto clip = std::make_unique<Clip>();
  clip->is_root_ = true;
  clip->window_ = window;
  clip->InitContainer(surfaces, application);
  clip->workspace_ = Surface::Create(kWorkspaceWidth, kWorkspaceHeight);
  clip->worker_ = std::make_unique<Worker>();
  Clip* self = clip.get();
  clip->worker_->Start([self](int command, void*) { return self->RunWorkerCommand(command); }, self);
  // Texts, preferences, skin pictures and the window's timer.
  StartRoot(window, surfaces, report ? report : [](StringId) {});
  return clip;
}

std::unique_ptr<Clip> Clip::MakeDetachedRoot() {
  auto clip = std::make_unique<Clip>();
  clip->is_root_ = true;
  clip->InitContainer(nullptr, nullptr);
  clip->workspace_ = Surface::Create(kWorkspaceWidth, kWorkspaceHeight);
  clip->worker_ = std::make_unique<Worker>();
  Clip* self = clip.get();
  clip->worker_->Start([self](int command, void*) { return self->RunWorkerCommand(command); }, self);
  return clip;
}

Clip::~Clip() {
  Reset();
  if (is_root_) {
    if (worker_) worker_->Destroy();
    worker_.reset();
    workspace_.reset();
    if (window_) window_->StopTimer(kRootTimerId);
  }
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

void Clip::Release() { RootClip()->hold_count_.fetch_sub(1); }

int Clip::HoldCount() const { return const_cast<Clip*>(this)->RootClip()->hold_count_.load(); }

void Clip::PostPreview() {
  Clip* root = RootClip();
  if (!root->worker_ || !root->window_) return;
  if (root->hold_count_.load() > 0 || (root->busy_bits_.load() & 1)) return;
  root->worker_->Post(kWorkerPreview);
}

// ---------------------------------------------------------------------------------------------------------
// Record fields

std::string Clip::Name() const { return ReadText(record_.name); }
void Clip::SetName(const std::string& name) { StoreText(record_.name, name); }
std::string Clip::MediaPath() const { return ReadText(record_.media_path); }
void Clip::SetMediaPath(const std::string& path) { StoreText(record_.media_path, path); }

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
  return picture_ != nullptr;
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
  return std::isfinite(mapped) ? ClampTime(static_cast<std::int64_t>(mapped)) : 0;
}

void Clip::ResetTimeMapper() {
  Variable* mapper = variables_.ById(kVarClipTimeMapper);
  if (!mapper) return;
  const MediaSource* source = movie_source_ ? movie_source_.get() : avi_source_ ? avi_source_.get() : wave_source_.get();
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
  if (picture_ && !container_) frame_rect_ = Rect{0, 0, picture_->Width(), picture_->Height()};
}

void Clip::SetGenerator(std::unique_ptr<ClipGenerator> generator) {
  if (generator_) ForgetChild(dynamic_cast<Element*>(generator_.get()));
  generator_ = std::move(generator);
}

void Clip::SetSources(std::unique_ptr<MediaSource> movie, std::unique_ptr<MediaSource> avi,
                      std::unique_ptr<MediaSource> wave) {
  movie_source_ = std::move(movie);
  avi_source_ = std::move(avi);
  wave_source_ = std::move(wave);
}

void Clip::SetStatusText(std::string text) {
  std::lock_guard<std::mutex> lock(status_mutex_);
  status_text_ = std::move(text);
}

std::string Clip::StatusText() const {
  std::lock_guard<std::mutex> lock(status_mutex_);
  return status_text_;
}

// ---------------------------------------------------------------------------------------------------------
// Effects

bool Clip::AppendVideoEffect(std::unique_ptr<TimedObject> effect) {
  if (video_count_ >= kMaxEffects || !effect) return false;
  TimedObject* e = effect.get();
  video_effects_[static_cast<std::size_t>(video_count_++)] = std::move(effect);
  if (!current_video_) current_video_ = e;
  AddChild(e);
  return true;
}

bool Clip::AppendAudioEffect(std::unique_ptr<TimedObject> effect) {
  if (audio_count_ >= kMaxEffects || !effect) return false;
  TimedObject* e = effect.get();
  audio_effects_[static_cast<std::size_t>(audio_count_++)] = std::move(effect);
  if (!current_audio_) current_audio_ = e;
  AddChild(e);
  return true;
}

void Clip::MoveEffect(bool video, int from, int to) {
  auto& chain = video ? video_effects_ : audio_effects_;
  const int count = video ? video_count_ : audio_count_;
  if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
  auto moving = std::move(chain[static_cast<std::size_t>(from)]);
  if (from < to) {
    for (int i = from; i < to; ++i) chain[static_cast<std::size_t>(i)] = std::move(chain[static_cast<std::size_t>(i + 1)]);
  } else {
    for (int i = from; i > to; --i) chain[static_cast<std::size_t>(i)] = std::move(chain[static_cast<std::size_t>(i - 1)]);
  }
  chain[static_cast<std::size_t>(to)] = std::move(moving);
}

void Clip::DeleteEffect(bool video, int index) {
  auto& chain = video ? video_effects_ : audio_effects_;
  int& count = video ? video_count_ : audio_count_;
  TimedObject*& current = video ? current_video_ : current_audio_;
  if (index < 0 || index >= count) return;
  Hold();
  TimedObject* going = chain[static_cast<std::size_t>(index)].get();
  ForgetChild(going);
  auto owned = std::move(chain[static_cast<std::size_t>(index)]);
  for (int i = index; i + 1 < count; ++i) chain[static_cast<std::size_t>(i)] = std::move(chain[static_cast<std::size_t>(i + 1)]);
  --count;
  if (current == going) current = count > 0 ? chain[0].get() : nullptr;
  owned.reset();
  Release();
}

void Clip::SelectEffect(bool video, int index) {
  const int count = video ? video_count_ : audio_count_;
  if (index < 0 || index >= count) return;
  if (video) {
    current_video_ = VideoEffect(index);
    effect_panel_ = 2;
  } else {
    current_audio_ = AudioEffect(index);
    effect_panel_ = 1;
  }
}

// ---------------------------------------------------------------------------------------------------------
// Apply, Undo, Reset

int Clip::Apply() {
  backup_ = record_;
  TimedObject::Apply();
  for (int i = 0; i < sub_count_; ++i) SubClip(i)->Apply();
  for (int i = 0; i < video_count_; ++i) VideoEffect(i)->Apply();
  for (int i = 0; i < audio_count_; ++i) AudioEffect(i)->Apply();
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
  for (int i = 0; i < sub_count_; ++i) SubClip(i)->Undo();
  for (int i = 0; i < video_count_; ++i) VideoEffect(i)->Undo();
  for (int i = 0; i < audio_count_; ++i) AudioEffect(i)->Undo();
  FitToContents();
  return kResultRedraw;
}

void Clip::ForgetChild(Element* child) {
  for (int i = 0; i < child_count_; ++i) {
    if (children_[static_cast<std::size_t>(i)] != child) continue;
    for (int j = i; j + 1 < child_count_; ++j) children_[static_cast<std::size_t>(j)] = children_[static_cast<std::size_t>(j + 1)];
    --child_count_;
    break;
  }
  if (captured_child_ == child) captured_child_ = nullptr;
}

void Clip::DestroyContents() {
  if (generator_) ForgetChild(dynamic_cast<Element*>(generator_.get()));
  generator_.reset();
  // The lists are emptied before anything is destroyed: a clip going away may still walk the tree (its
  // own reset asks the root to hold the worker) and must not meet half-destroyed entries.
  std::array<std::unique_ptr<Clip>, kMaxSubClips> subs;
  std::swap(subs, sub_clips_);
  std::array<std::unique_ptr<TimedObject>, kMaxEffects> video;
  std::array<std::unique_ptr<TimedObject>, kMaxEffects> audio;
  std::swap(video, video_effects_);
  std::swap(audio, audio_effects_);
  sub_count_ = 0;
  audio_master_ = nullptr;
  current_clip_ = nullptr;
  selection_count_ = 0;
  video_count_ = audio_count_ = 0;
  current_video_ = current_audio_ = nullptr;
  // Effects are children of the clip's page; forget them there before they go.
  int kept = 0;
  for (int i = 0; i < child_count_; ++i) {
    Element* c = children_[static_cast<std::size_t>(i)];
    if (dynamic_cast<TimedObject*>(c) == nullptr) children_[static_cast<std::size_t>(kept++)] = c;
  }
  child_count_ = kept;
  captured_child_ = nullptr;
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
  Clip* c = clip.get();
  c->parent_ = this;
  c->SetServices(surface_manager_, application_);
  sub_clips_[static_cast<std::size_t>(sub_count_++)] = std::move(clip);
  selection_count_ = 0;
  SetCurrentClip(c);
  MoveRootTime(0);
  PropagateGrid();
  c->Apply();
  return kResultRedraw;
}

void Clip::DeleteSubClip(Clip* clip) {
  selection_count_ = 0;
  if (audio_master_ == clip) audio_master_ = nullptr;
  for (int i = 0; i < sub_count_; ++i) {
    if (SubClip(i) != clip) continue;
    sub_clips_[static_cast<std::size_t>(i)].reset();
    for (int j = i; j + 1 < sub_count_; ++j) {
      sub_clips_[static_cast<std::size_t>(j)] = std::move(sub_clips_[static_cast<std::size_t>(j + 1)]);
    }
    --sub_count_;
    break;
  }
  if (current_clip_ == clip) current_clip_ = nullptr;
  ClearSelection();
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
  SetRange(0, new_length);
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
    for (int e = 0; e < c->video_count_; ++e) c->VideoEffect(e)->Grid().SetSettings(g);
    for (int e = 0; e < c->audio_count_; ++e) c->AudioEffect(e)->Grid().SetSettings(g);
  }
  for (int e = 0; e < video_count_; ++e) VideoEffect(e)->Grid().SetSettings(g);
  for (int e = 0; e < audio_count_; ++e) AudioEffect(e)->Grid().SetSettings(g);
}

bool Clip::SetVideoFormat(StringId id) {
  if (!container_) return true;
  const VideoFormat f = VideoFormatSize(id);
  for (auto& fb : frame_buffers_) {
    auto surface = Surface::Create(f.width, f.height);
    if (!surface) return false;
    fb = std::move(surface);
  }
  record_.video_format = id;
  backup_.video_format = id;
  frame_rect_ = Rect{0, 0, f.width, f.height};
  if (!is_root_) {
    // A sub-arrangement shows its composite as its picture.
    own_picture_.reset();
    picture_ = frame_buffers_[0].get();
    picture_borrowed_ = true;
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
  for (int i = 0; i < video_count_; ++i) VideoEffect(i)->SetCurrentTime(current_time_);
  for (int i = 0; i < audio_count_; ++i) AudioEffect(i)->SetCurrentTime(current_time_);
  if (is_root_) PostPreview();
  return kResultRedraw;
}

// ---------------------------------------------------------------------------------------------------------
// Page

bool Clip::AddChild(Element* child) {
  for (int i = 0; i < child_count_; ++i) {
    if (children_[static_cast<std::size_t>(i)] == child) return true;
  }
  if (child_count_ >= kMaxClipChildren) return false;
  children_[static_cast<std::size_t>(child_count_++)] = child;
  return true;
}

bool Clip::ShowTooltip(StringId text, int left, int top, int right, int bottom) {
  if (window_) return frame_.ShowTooltip(window_, text, Rect{left, top, right, bottom});
  if (parent_) return Element::ShowTooltip(text, left, top, right, bottom);
  return false;
}

int Clip::ShowHelp(StringId topic) {
  if (window_) {
    frame_.SetHelpTopic(topic);
    Repaint();
    return topic;
  }
  return Element::ShowHelp(topic);
}

void Clip::Repaint() {
  if (!window_) return;
  // The compositor leaves its progress here from the worker; the page shows it on the interface thread.
  frame_.SetStatusText(StatusText());
  frame_.Repaint(window_, surface_manager_, [this](PagePainter& p) {
    // The composite view: the root's output surface, as large as the page allows with its shape kept.
    if (Surface* output = frame_buffers_[0].get(); output && !rect_.IsEmpty()) {
      PageSurface& page = window_->Page();
      const int avail_w = page.Width() - 16;
      const int avail_h = page.Height() - 40;
      if (avail_w > 0 && avail_h > 0) {
        const double scale = std::min(static_cast<double>(avail_w) / output->Width(),
                                      static_cast<double>(avail_h) / output->Height());
        const int w = static_cast<int>(output->Width() * scale);
        const int h = static_cast<int>(output->Height() * scale);
        DrawPicture(page, *output, (page.Width() - w) / 2, 8 + (avail_h - h) / 2, w, h);
      }
    }
    for (int i = 0; i < child_count_; ++i) children_[static_cast<std::size_t>(i)]->Paint(p);
  });
}

Rect Clip::Layout(int left, int top, int right, int bottom) {
  rect_ = Rect{left, top, right, bottom};
  Repaint();
  return rect_;
}

int Clip::OnMouse(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) {
  if (captured_child_) return DelegateMouse(captured_child_, captured_child_, window, message, x, y, keys);
  for (int i = 0; i < child_count_; ++i) {
    Element* child = children_[static_cast<std::size_t>(i)];
    if (child->GetRect().Contains(x, y)) return DelegateMouse(child, child, window, message, x, y, keys);
  }
  return ProcessResult(0);
}

void Clip::ClearCachedMarks() {
  frame_cached_ = false;
  for (int i = 0; i < sub_count_; ++i) SubClip(i)->ClearCachedMarks();
}

int Clip::ProcessResult(int flags) {
  if (flags & kResultInvalidate) frame_cached_ = false;
  flags = Control::ProcessResult(flags);
  if (!window_) return flags;
  if (flags & kResultInvalidate) {
    ClearCachedMarks();
    flags |= kResultRedraw;
  }
  if (flags & kResultChanged) PostPreview();
  if (flags & (kResultRedraw | kResultPageChanged)) {
    PostPreview();
    Repaint();
  }
  return flags;
}

// ---------------------------------------------------------------------------------------------------------
// Commands

int Clip::MakeRangeCommand(StringId command) {
  if (!container_) return 0;
  std::int32_t* field = command == 351 ? &record_.make_start : &record_.make_end;
  auto entered = AppDialogs().AskNumber(Text(command), Text(command), *field, -2147483648.0, 2147483647.0);
  if (!entered) return 0;
  const auto t = static_cast<std::int32_t>(*entered);
  const std::int64_t end = static_cast<std::int64_t>(start_) + length_;
  const bool ok = command == 351 ? (start_ <= t && t < record_.make_end && t <= end)
                                 : (t >= start_ && t > record_.make_start && t <= end);
  if (!ok) return 0;
  *field = t;
  (command == 351 ? backup_.make_start : backup_.make_end) = t;
  FitToContents();
  return kResultRedraw;
}

int Clip::ChooseFormat(StringId command) {
  std::vector<MenuItem> menu;
  const std::int32_t current =
      command == 356 ? record_.video_format : command == 357 ? record_.audio_format : record_.frame_rate;
  auto add = [&](StringId id) {
    menu.emplace_back(id, Text(id));
    menu.back().checked = id == current;
  };
  if (command == 356) {
    for (const VideoFormat& f : kVideoFormats) add(f.id);
  } else if (command == 357) {
    for (const AudioFormat& f : kAudioFormats) add(f.id);
  } else {
    for (const corvex::FrameRate& r : kFrameRates) add(r.id);
  }
  const int chosen = AppDialogs().PopupMenu(menu);
  if (chosen == 0) return 0;
  WaitForWorker();
  if (command == 356) {
    if (!SetVideoFormat(chosen) && !SetVideoFormat(80) && window_) window_->PostQuit(0);
    return ProcessResult(kResultInvalidate | kResultPageChanged);
  }
  if (command == 357) {
    if (!SetAudioFormat(chosen) && !SetAudioFormat(93) && window_) window_->PostQuit(0);
    return kResultRedraw;
  }
  return SetFrameRate(chosen);
}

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
    if (std::max<std::int64_t>(start, c->start_) < std::min<std::int64_t>(end, static_cast<std::int64_t>(c->start_) + c->length_)) {
      overlap = true;
    }
  }
  if (overlap) {
    for (int i = 0; i < sub_count_; ++i) ++SubClip(i)->record_.track;
  }
  if (grow && end > length_) SetLength(ClampTime(end));
  return AddSubClip(std::move(clip));
}

int Clip::NewMediaClip() {
  if (!container_) return 0;
  std::vector<MenuItem> menu{MenuItem{kTypeText, Text(kTypeText)}, MenuItem{kTypeGradient, Text(kTypeGradient)},
                             MenuItem{}, MenuItem{kTypeSubArrangement, Text(kTypeSubArrangement)}};
  const int chosen = AppDialogs().PopupMenu(menu);
  std::unique_ptr<Clip> clip;
  if (chosen == kTypeSubArrangement) {
    clip = MakeContainer(surface_manager_, application_);
    clip->SetType(kTypeSubArrangement);
    clip->DeclareClipVariables(true);
    clip->SetName(Text(kTypeSubArrangement));
    clip->SetMediaPath("");
  } else if (chosen == kTypeText || chosen == kTypeGradient) {
    clip = std::make_unique<Clip>();
    clip->SetServices(surface_manager_, application_);
    // A generated clip whose generator cannot be made is dropped; nothing is added.
    std::unique_ptr<ClipGenerator> generator =
        Factories().generator ? Factories().generator(chosen, *clip) : nullptr;
    if (!generator) return kResultRedraw;
    clip->SetGenerator(std::move(generator));
  } else {
    return kResultRedraw;
  }
  Hold();
  const int flags = PlaceNewClip(std::move(clip), true);
  Release();
  return ProcessResult(flags | kResultChanged | kResultPageChanged);
}

int Clip::SetLocator(int index) {
  if (index < 0 || index >= kLocatorCount) return 0;
  std::vector<MenuItem> menu{MenuItem{472, Text(472)}, MenuItem{192, Text(192)}};
  const int chosen = AppDialogs().PopupMenu(menu);
  if (chosen == 472) record_.locators[index] = current_time_;
  if (chosen == 192) MoveRootTime(TimeSum(record_.locators[index], 0, current_time_));
  return kResultRedraw;
}

bool Clip::OnCommand(HostWindow* window, StringId command, int* out_flags) {
  int flags = 0;
  switch (command) {
    case 25:
    case 26:
    case 27:
    case 99:
    case 306:
    case 473:
    case 654:
      if (!is_root_) return false;
      flags = RunProjectCommand(*this, command);
      break;
    case 342: flags = Apply(); break;
    case 343:
      if (AskUndo(*this)) flags = kResultRedraw;
      break;
    case 340:
      if (!container_) return false;
      auto_adjust_ = 1;
      FitToContents();
      flags = kResultRedraw;
      break;
    case 347: flags = MoveRootTime(TimeSum(0, 0, grid_.StepLength())); break;
    case 348: flags = MoveRootTime(grid_.StepLength()); break;
    case 351:
    case 352: flags = MakeRangeCommand(command); break;
    case 356:
    case 357:
    case 358:
      if (!container_) return false;
      flags = ChooseFormat(command);
      break;
    case 643:
    case 644:
    case 649:
    case 650:
      if (!Factories().picture_command) return false;
      flags = Factories().picture_command(*this, command);
      break;
    case 387:
      if (!container_) return false;
      flags = NewMediaClip();
      break;
    case 365:
    case 366:
      flags = Factories().add_effect ? Factories().add_effect(*this, command == 366) : kResultRedraw;
      break;
    case 368: record_.audio_mute = !record_.audio_mute; flags = kResultChanged; break;
    case 369: record_.video_mute = !record_.video_mute; flags = kResultChanged; break;
    case 636: PropagateGrid(); flags = kResultRedraw; break;
    default: return Control::OnCommand(window, command, out_flags);
  }
  if (out_flags) *out_flags = flags;
  return true;
}

// ---------------------------------------------------------------------------------------------------------
// Saving and loading

int Clip::Save(std::FILE* file) {
  record_.sub_clip_count = sub_count_;
  record_.container = container_ ? 1 : 0;
  record_.video_effect_count = video_count_;
  record_.audio_effect_count = audio_count_;
  record_.grid = grid_.Settings();
  record_.type = type_;
  record_.audio_master_index = -1;
  for (int i = 0; i < sub_count_; ++i) {
    if (SubClip(i) == audio_master_) record_.audio_master_index = i;
  }
  record_.auto_adjust = auto_adjust_;
  for (int i = 0; i < kMaxEffects; ++i) {
    record_.video_effect_types[i] = i < video_count_ ? VideoEffect(i)->Type() : 0;
    record_.audio_effect_types[i] = i < audio_count_ ? AudioEffect(i)->Type() : 0;
  }
  if (!WriteRecord(file, &record_, sizeof record_)) return 0;
  if (!variables_.Save(file)) return 0;
  for (int i = 0; i < video_count_; ++i) {
    if (!VideoEffect(i)->Save(file)) return 0;
  }
  for (int i = 0; i < audio_count_; ++i) {
    if (!AudioEffect(i)->Save(file)) return 0;
  }
  for (int i = 0; i < sub_count_; ++i) {
    if (!SubClip(i)->Save(file)) return 0;
  }
  return 1;
}

int Clip::Load(std::FILE* file) { return LoadNested(file, 0); }

namespace {
/// Reads and drops the records of an effect that no factory makes; they are a variable set.
bool SkipEffectRecords(std::FILE* file) {
  VariableSet nothing;
  return nothing.Load(file);
}

bool IsOneOf(StringId type, std::initializer_list<StringId> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}
}  // namespace

int Clip::LoadNested(std::FILE* file, int depth) {
  read_failed_ = false;
  if (depth > kMaxNesting) {
    read_failed_ = true;
    return 0;
  }
  int result = 1;
  const auto damaged = [this, &result] {
    read_failed_ = true;
    result = 0;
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
    if (!SetVideoFormat(record_.video_format) || !frame_buffers_[0]) SetVideoFormat(record_.video_format);
  } else {
    // The root stays a container whatever the file says; it holds the project.
    container_ = is_root_ || record_.container != 0;
    if (!container_) {
      if (Name().empty() || MediaPath().empty() || !factories.import_media || !factories.import_media(*this, MediaPath())) {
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
  const int video_types = std::clamp(record_.video_effect_count, 0, kMaxEffects);
  const int audio_types = std::clamp(record_.audio_effect_count, 0, kMaxEffects);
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
      if (video) {
        AppendVideoEffect(std::move(effect));
      } else {
        AppendAudioEffect(std::move(effect));
      }
    }
  }

  if (container_) {
    if (record_.sub_clip_count < 0 || record_.sub_clip_count > kMaxSubClips) {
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

  // The page opens on the chain that shapes what the clip shows or sounds like.
  if (Visible()) {
    for (int i = video_count_ - 1; i >= 0; --i) {
      if (IsOneOf(VideoEffect(i)->Type(), {kOpacityTypes[0], kOpacityTypes[1], kOpacityTypes[2], kOpacityTypes[3]})) {
        current_video_ = VideoEffect(i);
        effect_panel_ = 2;
        break;
      }
    }
  } else if (Audible()) {
    for (int i = audio_count_ - 1; i >= 0; --i) {
      if (AudioEffect(i)->Type() == kVolumeType) {
        current_audio_ = AudioEffect(i);
        effect_panel_ = 1;
        break;
      }
    }
  }
  Release();
  Apply();
  return result;
}

}  // namespace corvex
