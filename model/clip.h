// Clip: one item of an arrangement (media, generated or a container of clips); the root clip is the
// project. Owns its record, variables, effect chains, sources and surfaces, and the worker at the root.
// How a clip is shown and commanded is its page (ClipView), made by the window layer.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/element.h"
#include "app/page_frame.h"
#include "model/clip_record.h"
#include "model/clip_tables.h"
#include "model/clip_view.h"
#include "model/effect_chain.h"
#include "model/media_parts.h"
#include "model/rectangle_editor.h"
#include "model/timed_object.h"
#include "platform/surface.h"
#include "platform/worker.h"

namespace corvex {

inline constexpr int kMaxSubClips = 512;
/// The pictures an arrangement keeps of its own: the output (a sub-arrangement's picture, the root's
/// composed frame) and the preview of its current clip. Its working pictures are the renderer's.
inline constexpr int kFrameOutput = 0;
inline constexpr int kFramePreview = 1;
inline constexpr int kFrameBufferCount = 2;
/// The rectangle editors every clip embeds; import binds the first to the source edges.
inline constexpr int kRectangleEditorCount = 2;
/// Deepest nesting of sub-arrangements a project file may hold.
inline constexpr int kMaxNesting = 64;

/// The limit a project file passed: nesting deeper than kMaxNesting, more than kMaxSubClips clips in one
/// container, more than kMaxEffects effects in one chain.
enum class LoadLimit { kNone, kNesting, kSubClips, kEffects };

/// What the renderer keeps of a clip between frames. The renderer owns the type; the clip only holds it.
class RendererState {
 public:
  virtual ~RendererState() = default;
};

/// Busy bits of the root while its worker runs a long command.
inline constexpr int kBusyMaking = 1;
inline constexpr int kBusyPlaying = 2;

/// What the worker runs for the root clip; later layers fill these in.
struct WorkerJobs {
  std::function<void(class Clip&)> preview;   ///< command 3: compose the current frame
  std::function<void(class Clip&)> make;      ///< command 4
  std::function<void(class Clip&)> playback;  ///< command 5
};
WorkerJobs& Jobs();

/// A clip of an arrangement, or a container of clips.
class Clip : public TimedObject {
 public:
  /// A plain clip: not a container, range 0 … 10000, no sources, empty chains.
  Clip();
  /// A container (sub-arrangement) with video format 82, applied. Its controls are attached when the
  /// services are given.
  static std::unique_ptr<Clip> MakeContainer(SurfaceManager* surfaces = nullptr, Application* application = nullptr);
  /// The root clip of a project: a container that owns the worker and the workspace surface and, with a
  /// window, the page. Reports its start-up steps.
  static std::unique_ptr<Clip> MakeRoot(HostWindow* window, SurfaceManager* surfaces, Application* application,
                                        const std::function<void(StringId)>& report);
  /// A root clip without window, page or start-up steps: headless commands and tests.
  static std::unique_ptr<Clip> MakeDetachedRoot();
  ~Clip() override;

  // Element / Control operations.
  bool ShowTooltip(StringId text, int left, int top, int right, int bottom) override;
  /// Writes the clip and everything below it as the project file holds it.
  int Save(std::FILE* file) override;
  /// Reads what Save wrote; 0 when something could not be read or rebuilt (LoadReadFailed tells which).
  int Load(std::FILE* file) override;
  Rect Layout(int left, int top, int right, int bottom) override;
  bool OnCommand(HostWindow* window, StringId command, int* out_flags) override;
  int OnMouse(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) override;
  int ProcessResult(int flags) override;
  bool AddChild(Element* child) override;
  int ShowHelp(StringId topic) override;
  int SetCurrentTime(std::int32_t parent_time) override;
  int SetRange(std::int32_t start, std::int32_t length) override;
  int SetStart(std::int32_t t) override;
  int SetLength(std::int32_t length) override;
  /// The root's workspace, 1,024 × 768 pixels (made at the first call when the root has no window); the
  /// root's for any clip below it; nullptr when it cannot be made.
  PageSurface* GetWorkspaceSurface() override;

  // TimedObject operations.
  int SetOffset(std::int32_t o) override;
  int Apply() override;
  int Undo() override;
  int Reset() override;

  // The tree.
  /// Appends `clip` (taking ownership), makes it current and the only selected clip, gives it the time and
  /// the grid, and applies it. Returns 0x80, or 0 when the container is full.
  int AddSubClip(std::unique_ptr<Clip> clip);
  /// Destroys a sub-clip; the later ones move down.
  void DeleteSubClip(Clip* clip);
  /// Makes `clip` current and a member of the selection; nullptr clears the selection.
  void SetCurrentClip(Clip* clip);
  /// Empties the selection; the first sub-clip becomes current (a container without sub-clips applies itself).
  void ClearSelection();
  /// Moves the sub-clips so the first starts at 0 and sets the length to the contents; false without sub-clips.
  bool FitToContents();
  /// Copies the grid into every sub-clip that is not a container and into the effects.
  void PropagateGrid();
  /// Sets the video format: the frame size of the arrangement. Its pictures are made at that size when it
  /// is first composed (at once for the root of a window); false when one cannot be made.
  bool SetVideoFormat(StringId id);
  /// Stores the audio format here and in every container below.
  bool SetAudioFormat(StringId id);
  /// A new clip of a type "New Media Clip" offers: a sub-arrangement, a text string or a gradient; nullptr
  /// for another type or when its generator cannot be made.
  std::unique_ptr<Clip> MakeMediaClip(StringId type);
  /// Places a new clip as an import or "New Media Clip" does: at the current time on lane 0, moving every
  /// clip one lane down first when one on lane 0 overlaps it; then adds it.
  int PlaceNewClip(std::unique_ptr<Clip> clip, bool grow);
  /// Sets the make range's start (or end) to `t` when it stays inside the clip and before (after) the
  /// other end; the range is then kept as applied. Returns 0x80, or 0 when `t` is refused.
  int SetMakeRange(bool start, std::int32_t t);
  /// Switches the sound (or the picture) of the clip off or on again.
  void ToggleMute(bool video);
  /// Sets the frames per second of the id (10 for an unknown id); returns 0x80 through ProcessResult.
  int SetFrameRate(StringId id);

  // Editing the arrangement (a container's operations on its sub-clips).
  /// A click on a clip: with the Control key (MK_CONTROL in `keys`) it joins the selection and becomes
  /// current; without, it becomes the only selected clip.
  void SelectClip(Clip* clip, WParam keys);
  /// A copy of `clip` made through the project file's records, with this container as its parent but not
  /// yet among its sub-clips; nullptr when the copy could not be written or read back.
  std::unique_ptr<Clip> Duplicate(Clip& clip);
  /// "Duplicate": a copy of `clip` on its lane, which moves down with every lane below it; returns 0x80,
  /// or 0 when no copy could be made or the container is full.
  int DuplicateClip(Clip& clip);
  /// "Split at Current Time": `clip` ends at the grid-snapped current time and a copy plays the rest, so
  /// the two play what the one played. 0x80, or 0 when the time is not inside the clip or no copy was made.
  int SplitAtCurrentTime(Clip& clip);
  /// Asks whether to delete the selected clips and deletes them on Yes; the lanes are then compacted.
  /// 0x80 with what the compaction returned, or 0 when nothing was deleted.
  int DeleteSelection();
  /// Lanes in use: the highest lane of a sub-clip plus one (0 without sub-clips).
  int LaneCount() const;
  /// Moves every sub-clip on lane `lane` or below one lane down.
  void InsertLane(int lane);
  /// Lifts clips into the lane above while nothing there overlaps them, until nothing moves; 0x10 when a
  /// clip moved, 0 otherwise.
  int CompactLanes();
  /// Whether "Up", "Down", "Top" or "Bottom" (`command`) is offered for `clip`.
  bool OffersLaneMove(const Clip& clip, StringId command) const;
  /// Runs one of those lane commands on `clip`, then compacts; 0x10, or 0 when it is not offered.
  int MoveToLane(Clip& clip, StringId command);
  /// Whether `clip` can be the audio master: it has sound and no picture.
  static bool OffersAudioMaster(const Clip& clip);
  /// The offset menu's commands offered now: "Reset" (the offset is not 0) and "Set To Current Time"
  /// (the current time lies inside the clip's source).
  bool OffersOffsetCommand(StringId command) const;
  /// Runs an offset command; 0x10 when it was offered.
  int RunOffsetCommand(StringId command);
  /// "Work with opacities" (picture chain) or "volumes" (sound chain): here and in every clip below, the
  /// last effect that shapes opacity or volume becomes current and its chain is shown. Returns 0x80.
  int WorkWithShapingEffects(bool video);

  // What the renderers and the page read.
  bool IsContainer() const { return container_; }
  bool IsRoot() const { return is_root_; }
  int SubClipCount() const { return sub_count_; }
  Clip* SubClip(int i) const { return sub_clips_[static_cast<std::size_t>(i)].get(); }
  Clip* CurrentClip() const { return current_clip_; }
  int SelectionCount() const { return selection_count_; }
  Clip* SelectionAt(int i) const { return selection_[static_cast<std::size_t>(i)]; }
  bool IsSelected(const Clip* clip) const;
  Clip* AudioMaster() const { return audio_master_; }
  void SetAudioMaster(Clip* clip) { audio_master_ = clip; }
  /// The chain of picture effects or of sound effects.
  EffectChain& Effects(bool video) { return video ? video_effects_ : audio_effects_; }
  const EffectChain& Effects(bool video) const { return video ? video_effects_ : audio_effects_; }
  const EffectChain& VideoEffects() const { return video_effects_; }
  const EffectChain& AudioEffects() const { return audio_effects_; }
  /// Appends an effect to a chain and shows it on the page; false when the chain is full.
  bool AppendEffect(bool video, std::unique_ptr<TimedObject> effect);
  /// Moves the effect at `from` to `to` in a chain, keeping the order of the others.
  void MoveEffect(bool video, int from, int to);
  /// Destroys the effect at `index` and closes the gap; the first effect becomes current when the current
  /// one went.
  void DeleteEffect(bool video, int index);
  /// Makes the effect at `index` current and shows its chain on the page.
  void SelectEffect(bool video, int index);
  /// Calls `f` for every effect, the picture chain first.
  void ForEachEffect(const std::function<void(TimedObject&)>& f) const;
  /// One of the arrangement's own pictures (kFrameOutput, kFramePreview); nullptr before it was made.
  Surface* FrameBuffer(int i) const { return frame_buffers_[static_cast<std::size_t>(i)].get(); }
  /// Makes the picture of `role` at the arrangement's size unless it is there; false when it cannot be made.
  bool MakeFrameBuffer(int role);
  /// Lets the picture of `role` go (it is made again when needed).
  void ReleaseFrameBuffer(int role);
  /// Counts every change of the clip's picture, so whoever draws into it can tell a new one from the old.
  std::uint64_t PictureGeneration() const { return picture_generation_; }
  Surface* Picture() const { return picture_; }
  /// Gives the clip its own picture (a still image, a generated frame).
  void SetPicture(std::unique_ptr<Surface> picture);
  ClipGenerator* Generator() const { return generator_.get(); }
  void SetGenerator(std::unique_ptr<ClipGenerator> generator);
  MediaSource* MovieSource() const { return movie_source_.get(); }
  MediaSource* AviSource() const { return avi_source_.get(); }
  MediaSource* WaveSource() const { return wave_source_.get(); }
  void SetSources(std::unique_ptr<MediaSource> movie, std::unique_ptr<MediaSource> avi,
                  std::unique_ptr<MediaSource> wave);
  /// The source whose frame surface is the clip's picture (frames are read there); nullptr when none is.
  MediaSource* FrameSource() const;
  const Rect& FrameRect() const { return frame_rect_; }
  int FrameRate() const { return frame_rate_; }
  bool AutoAdjust() const { return auto_adjust_ != 0; }
  void SetAutoAdjust(bool on) { auto_adjust_ = on ? 1 : 0; }
  int EffectPanel() const { return effect_panel_; }
  bool FrameCached() const { return frame_cached_; }
  /// What the renderer keeps for this clip; nullptr until it first kept something.
  RendererState* Rendering() const { return rendering_.load(std::memory_order_acquire); }
  /// Gives the clip the renderer's state unless it has one already (the worker and the page may both ask);
  /// returns the state the clip keeps.
  RendererState* AdoptRendering(std::unique_ptr<RendererState> state);
  /// Drops the marks of cached frames here and in every clip below.
  void ClearCachedMarks();
  void SetFrameCached(bool cached) { frame_cached_ = cached; }

  ClipRecord& Record() { return record_; }
  const ClipRecord& Record() const { return record_; }
  const ClipRecord& BackupRecord() const { return backup_; }
  std::string Name() const;
  void SetName(const std::string& name);
  std::string MediaPath() const;
  void SetMediaPath(const std::string& path);

  /// Active at parent time `t`: start ≤ t ≤ start + length.
  bool ActiveAt(std::int32_t t) const;
  bool HasPicture() const;
  bool HasSound() const;
  bool Audible() const;
  bool Visible() const;
  /// The source time for local time `t`: through the clip time mapper for movie and AVI clips with a
  /// picture, otherwise `t` itself.
  std::int32_t SourceTime(std::int32_t t) const;
  /// Deletes every key of the clip time mapper and sets 0.0 at 0 and 1.0 at the source length.
  void ResetTimeMapper();
  /// Declares the rectangle groups, the clip variables heading, the time mapper when `mapper` is set and
  /// "Pre Effect Opacity".
  void DeclareClipVariables(bool mapper);
  /// The envelope: one more variable, outside the variable set, from 0 to 1, with keys in the clip's
  /// local time, which the commands of model/envelope.h shape. Apply commits it and Undo reverts it with the
  /// set; the project file does not hold it.
  Variable& Envelope() { return envelope_; }
  const Variable& Envelope() const { return envelope_; }

  /// One of the clip's rectangle editors (0 or 1); import binds the first to the source edges 45–48.
  RectangleEditor& RectEditor(int i) { return rect_editors_[static_cast<std::size_t>(i)]; }
  const RectangleEditor& RectEditor(int i) const { return rect_editors_[static_cast<std::size_t>(i)]; }

  // The worker and holding it.
  Worker* GetWorker() const { return worker_.get(); }
  /// Waits until the root's worker is idle (polling every 10 ms).
  void WaitForWorker() const;
  /// Waits for the worker and raises the root's hold count; no previews are posted while it is above 0.
  void Hold();
  void Release();
  int HoldCount() const;
  std::atomic<int>& BusyBits() { return busy_bits_; }
  std::atomic<int>& StopFlag() { return stop_flag_; }
  /// The root's clip to preview, and the clip the playback plays for it (itself or the audio master); the
  /// interface sets the first, the playback job the second, and the job clears both when it ends.
  Clip* ClipToPreview() const { return clip_to_preview_.load(std::memory_order_acquire); }
  void SetClipToPreview(Clip* clip) { clip_to_preview_.store(clip, std::memory_order_release); }
  Clip* ClipBeingPlayed() const { return clip_being_played_.load(std::memory_order_acquire); }
  void SetClipBeingPlayed(Clip* clip) { clip_being_played_.store(clip, std::memory_order_release); }
  /// The root clip of this tree.
  Clip* RootClip();
  /// The page frame of the root (tool tip, help line); nullptr without a window.
  PageFrame* Frame() { return window_ && view_ ? view_->Frame() : nullptr; }
  /// The page of the clip; nullptr without the window layer.
  ClipView* View() const { return view_.get(); }
  /// Posts a preview request to the worker unless it is held or a make runs.
  void PostPreview();
  /// Starts a long command on the root's worker: waits until the worker is idle, clears the stop flag,
  /// marks the root busy with `busy_bit` and posts `command`; the command clears the bit when it ends.
  /// False, with nothing marked, when there is no running worker or it takes no more commands.
  bool PostBusyCommand(int command, int busy_bit);

  /// True when the last Load met bytes it could not read or trust (short records, bad counts or lengths),
  /// as opposed to content it could not rebuild (an unknown effect type, a missing media file).
  bool LoadReadFailed() const { return read_failed_; }
  /// The limit the last Load met, if any (it then also failed to read).
  LoadLimit LoadLimitHit() const { return load_limit_; }

 private:
  /// Loading with a nesting limit (sub-arrangements deeper than 64 are refused).
  int LoadNested(std::FILE* file, int depth);
  /// A root container with its worker and workspace, for a window or none.
  static std::unique_ptr<Clip> MakeRootContainer(HostWindow* window, SurfaceManager* surfaces,
                                                 Application* application);
  void InitContainer(SurfaceManager* surfaces, Application* application);
  void DestroyContents();
  int RunWorkerCommand(int command);
  /// Takes an element off the page (it is about to go).
  void ForgetChild(Element* child);

  std::unique_ptr<ClipView> view_;
  std::unique_ptr<ClipGenerator> generator_;
  Surface* picture_ = nullptr;
  std::unique_ptr<Surface> own_picture_;
  std::unique_ptr<MediaSource> movie_source_;
  std::unique_ptr<MediaSource> avi_source_;
  std::unique_ptr<MediaSource> wave_source_;
  std::array<std::unique_ptr<Surface>, kFrameBufferCount> frame_buffers_;
  std::uint64_t picture_generation_ = 0;
  Clip* audio_master_ = nullptr;
  Clip* current_clip_ = nullptr;
  int sub_count_ = 0;
  std::array<std::unique_ptr<Clip>, kMaxSubClips> sub_clips_;
  Rect frame_rect_;
  int selection_count_ = 0;
  std::array<Clip*, kMaxSubClips> selection_{};
  EffectChain audio_effects_;
  EffectChain video_effects_;
  Variable envelope_{kEnvelopeDecl};
  std::atomic<int> busy_bits_{0};
  std::atomic<int> stop_flag_{0};
  std::atomic<Clip*> clip_to_preview_{nullptr};
  std::atomic<Clip*> clip_being_played_{nullptr};
  bool container_ = false;
  bool picture_borrowed_ = false;
  ClipRecord record_{};
  ClipRecord backup_{};
  std::uint8_t auto_adjust_ = 1;
  int effect_panel_ = 0;
  std::atomic<int> hold_count_{0};
  int frame_rate_ = 15;
  bool frame_cached_ = false;
  std::atomic<RendererState*> rendering_{nullptr};
  bool read_failed_ = false;
  LoadLimit load_limit_ = LoadLimit::kNone;
  std::array<RectangleEditor, kRectangleEditorCount> rect_editors_;

  // Root clip only.
  bool is_root_ = false;
  std::unique_ptr<Worker> worker_;
  std::unique_ptr<PageSurface> workspace_;
};

}  // namespace corvex
