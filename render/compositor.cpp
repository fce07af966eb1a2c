#include "render/compositor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "app/global_settings.h"
#include "app/ids.h"
#include "effects/effect.h"
#include "model/clip.h"
#include "platform/file_io.h"
#include "render/blend.h"
#include "render/clip_state.h"
#include "render/progress.h"

namespace corvex {

namespace {

std::int32_t TruncToInt(double v) {
  if (!(v == v)) return 0;  // NaN: no edge at all
  const double t = std::trunc(v);
  if (t >= 2147483647.0) return 2147483647;
  if (t <= -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(t);
}

UnitRect RectOf(const TimedObject& owner, StringId left, StringId top, StringId right, StringId bottom) {
  return UnitRect{owner.GetValue(left), owner.GetValue(top), owner.GetValue(right), owner.GetValue(bottom)};
}

UnitRect IntersectUnit(const UnitRect& r) {
  return UnitRect{std::max(r.left, 0.0), std::max(r.top, 0.0), std::min(r.right, 1.0), std::min(r.bottom, 1.0)};
}

bool WellFormed(const UnitRect& r) {
  return r.left < r.right && r.top < r.bottom && r.left < 1 && r.top < 1 && r.right > 0 && r.bottom > 0;
}

}  // namespace

Rect ToPixelRect(const UnitRect& r, int w, int h, bool* valid) {
  Rect p{TruncToInt(w * r.left), TruncToInt(h * r.top), TruncToInt(w * r.right), TruncToInt(h * r.bottom)};
  if (valid)
    *valid = p.left < p.right && p.top < p.bottom && p.left >= 0 && p.top >= 0 && p.right >= 0 && p.bottom >= 0;
  return p;
}

Rect FitCentered(int cw, int ch, const Rect& r) {
  const int rw = r.Width();
  const int rh = r.Height();
  const double fw = static_cast<double>(cw) / rw;
  const double fh = static_cast<double>(ch) / rh;
  if (fw > 1 || fh > 1) {
    const double s = fw > fh ? fw : fh;
    cw = TruncToInt(cw / s);
    ch = TruncToInt(ch / s);
  }
  Rect out;
  out.left = r.left + (rw - cw) / 2;
  out.top = r.top + (rh - ch) / 2;
  out.right = out.left + cw;
  out.bottom = out.top + ch;
  return out;
}

bool ClipUnitRectPair(UnitRect& a, UnitRect& b) {
  if (!WellFormed(a) || !WellFormed(b)) return false;
  if (a.left < 0) {
    b.left += (b.right - b.left) * (-a.left / (a.right - a.left));
    a.left = 0;
  }
  if (a.top < 0) {
    b.top += (b.bottom - b.top) * (-a.top / (a.bottom - a.top));
    a.top = 0;
  }
  if (!WellFormed(a) || !WellFormed(b)) return false;
  if (a.right > 1) {
    const double aw = a.right - a.left;
    const double bw = b.right - b.left;
    b.right = b.left + bw * ((1 - a.left) / aw);
    a.right = 1;
  }
  if (a.bottom > 1) {
    const double ah = a.bottom - a.top;
    const double bh = b.bottom - b.top;
    b.bottom = b.top + bh * ((1 - a.top) / ah);
    a.bottom = 1;
  }
  return WellFormed(a) && WellFormed(b);
}

std::int32_t MapClipTime(const Clip& clip) {
  return clip.SourceTime(clip.CurrentTime());
}

namespace {

/// Draws `picture` (its region `s`, in fractions of the clip's work rectangle) at `d` of the parent frame,
/// into the parent's composite.
void PlaceClipPicture(Clip& clip, Surface* picture, UnitRect s, UnitRect d, Clip& parent, WorkPictures& parent_work,
                      bool blend, int k = 0) {
  if (!clip.Picture() || !picture) return;
  if (!ClipUnitRectPair(s, d) || !ClipUnitRectPair(d, s)) return;
  const Rect& work = RenderStateOf(clip).work;
  const Rect& frame = parent.FrameRect();
  bool src_ok = false;
  bool dst_ok = false;
  const Rect src = ToPixelRect(s, work.Width(), work.Height(), &src_ok);
  const Rect dst = ToPixelRect(d, frame.Width(), frame.Height(), &dst_ok);
  if (!src_ok || !dst_ok) return;
  // The first picture drawn clears the composite as it goes.
  const bool clear = std::exchange(parent_work.clear_pending, false);
  BlendStretch(picture, src, parent_work.composite.get(), dst, blend, k, clear);
}

bool HasActiveContent(const Clip& clip);

/// A generated clip's picture and what its generator keeps for it go; both are made again when drawn.
void LetGeneratedPictureGo(Clip& clip) {
  clip.SetPicture(nullptr);
  clip.Generator()->ReleaseCaches();
}

bool IsActiveClip(const Clip& clip) {
  if (clip.Record().video_mute) return false;
  return clip.IsContainer() ? HasActiveContent(clip) : clip.HasPicture();
}

bool HasActiveContent(const Clip& clip) {
  for (int i = 0; i < clip.SubClipCount(); ++i) {
    if (IsActiveClip(*clip.SubClip(i))) return true;
  }
  return false;
}

/// Draws the clip's source picture into its parent's composite: straight through its rectangles, or through
/// its effect chain in the parent's work pictures. Fills the preview when one is asked for.
void DrawPicture(Clip& clip, Surface* picture, Clip& parent, const UnitRect& S, const UnitRect& D, Surface* preview,
                 WorkPictures& parent_work, Progress& progress) {
  if (clip.VideoEffects().Count() == 0) {
    progress.Step(kTextDrawingFrame, clip);
    RenderStateOf(clip).work = clip.FrameRect();
    // The opacity shift applies to this frame's drawing only; the source frame keeps its own alpha.
    const int k = clip.IsContainer() ? 0 : AlphaShiftOf(clip.GetValue(kVarPreEffectOpacity));
    PlaceClipPicture(clip, picture, S, D, parent, parent_work, true, k);
    if (preview) FillCheckerboard(preview, 6);
    return;
  }

  const UnitRect s_cut = IntersectUnit(S);
  const Rect clip_frame = clip.FrameRect();
  bool src_ok = false;
  const Rect src = ToPixelRect(s_cut, clip_frame.Width(), clip_frame.Height(), &src_ok);
  if (!src_ok) return;
  const Rect parent_frame = parent.FrameRect();
  Rect work = FitCentered(src.Width(), src.Height(), parent_frame);
  work = Rect{0, 0, work.Width(), work.Height()};
  RenderStateOf(clip).work = work;
  Surface* cur = parent_work.work_b.get();
  Surface* spare = parent_work.work_a.get();
  BlendStretch(picture, src, cur, work, false);
  progress.Step(kTextMakingOpaque, clip);
  ShiftAlphaRect(cur, AlphaShiftOf(clip.GetValue(kVarPreEffectOpacity)), work);

  bool preview_done = false;
  bool extra_drawn = false;
  const int count = clip.VideoEffects().Count();
  for (int i = 0; i < count; ++i) {
    auto* effect = static_cast<Effect*>(clip.VideoEffects().At(i));
    const UnitRect evaluated = RectOf(*effect, kVarEffectLeft, kVarEffectTop, kVarEffectRight, kVarEffectBottom);
    bool area_ok = false;
    const Rect area = ToPixelRect(IntersectUnit(evaluated), work.Width(), work.Height(), &area_ok);
    if (area_ok) {
      progress.Step(effect->Type(), clip);
      CopyRect(cur, spare, work);
      effect->Process(cur, spare, area.left, area.top, area.right, area.bottom);
      if (effect->Type() == kEffectExtraOutput) {
        PlaceClipPicture(clip, spare, evaluated,
                         RectOf(*effect, kVarDestLeft, kVarDestTop, kVarDestRight, kVarDestBottom), parent, parent_work,
                         true);
        extra_drawn = true;
      } else {
        std::swap(cur, spare);
      }
    }
    const bool last = i == count - 1;
    if (preview && (effect == clip.VideoEffects().Current() || (!preview_done && last))) {
      FillCheckerboard(spare, 6);
      bool q_ok = false;
      const Rect q = ToPixelRect(s_cut, parent_frame.Width(), parent_frame.Height(), &q_ok);
      if (q_ok) BlendStretch(cur, work, spare, q, true);
      CopySurface(spare, preview);
      preview_done = true;
    }
  }
  progress.Step(kTextAddingToDestination, clip);
  if (!extra_drawn) PlaceClipPicture(clip, cur, UnitRect{}, D, parent, parent_work, true);
}

/// DrawClip with the parent's work pictures already at hand, as its composition holds them.
int DrawClipInto(Clip& clip, Clip& parent, WorkPictures& parent_work, int flags) {
  if (!IsActiveClip(clip) || !clip.ActiveAt(parent.CurrentTime())) return 0;
  Surface* preview =
      (flags & kComposePreview) && parent.MakeFrameBuffer(kFramePreview) ? parent.FrameBuffer(kFramePreview) : nullptr;
  const UnitRect S = RectOf(clip, kVarSourceLeft, kVarSourceTop, kVarSourceRight, kVarSourceBottom);
  const UnitRect D = RectOf(clip, kVarDestLeft, kVarDestTop, kVarDestRight, kVarDestBottom);
  Progress progress(parent);

  // Refresh the source frame.
  if (clip.IsContainer()) {
    ComposeArrangement(clip, flags);
  } else if (clip.AviSource() || clip.MovieSource()) {
    const std::int32_t s = MapClipTime(clip);
    ClipRenderState& state = RenderStateOf(clip);
    if (s != state.last_source_time) {
      progress.Step(kTextReadingFrame, clip);
      // The frame comes from the source whose surface the clip shows. A failed read keeps the last picture;
      // it is not tried again at the same time, and it is reported once, not at every frame.
      MediaSource* source = clip.FrameSource();
      if (source && !source->ReadFrame(s)) {
        WarnOnce("corvex: cannot read a frame of " + clip.MediaPath() + "; the clip keeps its last picture");
      }
      state.last_source_time = s;
    }
  } else if (ClipGenerator* generator = clip.Generator()) {
    generator->Redraw();
  }
  Surface* picture = clip.Picture();
  if (!picture) return 0;
  DrawPicture(clip, picture, parent, S, D, preview, parent_work, progress);
  // Beyond the pictures generated clips may keep, one drawn is let go and drawn again next time.
  ClipRenderState& root_state = RenderStateOf(*parent.RootClip());
  if (clip.Generator() && ++root_state.generated_kept > kGeneratedPicturesKept) LetGeneratedPictureGo(clip);
  if (clip.IsContainer() && ++root_state.outputs_kept > kArrangementOutputsKept) {
    clip.ReleaseFrameBuffer(kFrameOutput);
  }
  return 1;
}

}  // namespace

int DrawClip(Clip& clip, Clip& parent, int flags) {
  WorkPictures* parent_work = WorkPicturesFor(parent);
  return parent_work ? DrawClipInto(clip, parent, *parent_work, flags) : 0;
}

int ComposeArrangement(Clip& a, int flags) {
  if (!a.IsContainer() || !a.MakeFrameBuffer(kFrameOutput)) return 0;
  WorkPictures* work = WorkPicturesFor(a);
  if (!work) return 0;
  Surface* composite = work->composite.get();
  // Cleared by the first picture drawn into it, or below when none is.
  work->clear_pending = true;
  if (a.IsRoot()) RenderStateOf(a).generated_kept = RenderStateOf(a).outputs_kept = 0;
  Progress progress(a);
  // Lanes are drawn from the highest in use down to lane 0 (on top), the clips of a lane in their order;
  // only the lanes in use are visited, so a lane number costs nothing, however large. Negative lanes are
  // never drawn.
  std::array<int, kMaxSubClips> order;
  int count = 0;
  std::int64_t lanes = 0;
  for (int i = 0; i < a.SubClipCount(); ++i) {
    const std::int32_t lane = a.SubClip(i)->Record().track;
    lanes = std::max<std::int64_t>(lanes, static_cast<std::int64_t>(lane) + 1);
    if (lane >= 0) order[static_cast<std::size_t>(count++)] = i;
  }
  RenderStateOf(a).lane_count = lanes;
  // A total order (lane down, then position up), so no stable sort and its buffer are needed.
  std::sort(order.begin(), order.begin() + count, [&a](int x, int y) {
    const std::int32_t lx = a.SubClip(x)->Record().track;
    const std::int32_t ly = a.SubClip(y)->Record().track;
    return lx != ly ? lx > ly : x < y;
  });
  const std::int32_t now = a.CurrentTime();
  for (int k = 0; k < count; ++k) {
    Clip& c = *a.SubClip(order[static_cast<std::size_t>(k)]);
    if (!c.ActiveAt(now)) continue;
    progress.ForClip(c);
    DrawClipInto(c, a, *work, &c == a.CurrentClip() ? flags : flags & ~kComposePreview);
  }
  // A generated clip that is not drawn now lets its picture go; it is drawn again when it shows.
  for (int i = 0; i < a.SubClipCount(); ++i) {
    Clip& c = *a.SubClip(i);
    if (c.Generator() && c.Picture() && (c.Record().track < 0 || !c.ActiveAt(now) || c.Record().video_mute)) {
      LetGeneratedPictureGo(c);
    }
  }
  if (std::exchange(work->clear_pending, false)) ClearSurface(composite);
  const Rect frame = a.FrameRect();
  const auto& master = a.VideoEffects();
  bool master_effects = false;
  for (int i = 0; i < master.Count(); ++i) {
    if (static_cast<Effect*>(master.At(i))->Type() != kEffectExtraOutput) master_effects = true;
  }
  if (a.IsRoot() && !master_effects) {
    // The composite is read no more this frame: its alpha is made opaque as it is copied out.
    CopyRectWithAlpha(composite, a.FrameBuffer(kFrameOutput), frame, 255);
  } else if (a.IsRoot()) {
    SetAlpha(composite, 255);
    Surface* cur = composite;
    Surface* spare = work->work_b.get();
    for (int i = 0; i < a.VideoEffects().Count(); ++i) {
      auto* effect = static_cast<Effect*>(a.VideoEffects().At(i));
      if (effect->Type() == kEffectExtraOutput) continue;
      progress.Master(effect->Type());
      CopySurface(cur, spare);
      effect->Process(cur, spare, frame.left, frame.top, frame.right, frame.bottom);
      std::swap(cur, spare);
    }
    CopyRect(cur, a.FrameBuffer(kFrameOutput), frame);
  } else {
    CopyRect(composite, a.FrameBuffer(kFrameOutput), frame);
  }
  return 1;
}

}  // namespace corvex
