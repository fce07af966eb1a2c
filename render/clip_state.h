// What the renderer keeps of each clip between frames: the picture size its effect chain worked on, the
// source time of the frame it holds, the lanes of an arrangement and the arrangement's progress line.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

#include "model/clip.h"
#include "platform/geometry.h"
#include "platform/surface.h"

namespace corvex {

/// The pictures one composition of an arrangement works in: its composite and the two pictures its clips'
/// effect chains work in. They live only while the arrangement composes, so every arrangement at the same
/// nesting depth shares one set.
struct WorkPictures {
  std::unique_ptr<Surface> composite;
  std::unique_ptr<Surface> work_a;
  std::unique_ptr<Surface> work_b;
};

/// The renderer's state of one clip. Everything but the status line is touched by the worker alone.
struct ClipRenderState : RendererState {
  /// The rectangle of the work picture the effect chain ran on; the destination maps from it.
  Rect work;
  /// The source time of the frame now in the clip's source frame.
  std::int64_t last_source_time = std::numeric_limits<std::int64_t>::min();
  /// The number of lanes the last composition of an arrangement found: its highest lane + 1.
  std::int64_t lane_count = 0;
  /// The root's only: the shared work pictures by nesting depth, and the generated pictures kept in the
  /// composition under way.
  std::deque<WorkPictures> work_by_depth;  // a deque: growing it keeps the sets in place
  int generated_kept = 0;
  int outputs_kept = 0;

  /// The arrangement's progress line; the worker writes it and the page reads it.
  void SetStatus(std::string text);
  std::string Status() const;

 private:
  mutable std::mutex status_mutex_;
  std::string status_;
};

/// The work pictures for composing `arrangement`, at its frame size; nullptr when they cannot be made.
WorkPictures* WorkPicturesFor(Clip& arrangement);

/// Generated clips (text, gradients) keep their drawn picture between frames, but only so many of them in
/// one composition: beyond that, a picture is let go once drawn and drawn again the next time.
inline constexpr int kGeneratedPicturesKept = 64;
/// Sub-arrangements keep their composed picture between frames, but only so many in one composition.
inline constexpr int kArrangementOutputsKept = 64;

/// The renderer's state of `clip`, made at the first use.
ClipRenderState& RenderStateOf(Clip& clip);
/// The arrangement's progress line; empty before anything was composed.
std::string StatusTextOf(const Clip& clip);
/// The work rectangle of the last composition of `clip`; empty before.
Rect WorkRectOf(const Clip& clip);

}  // namespace corvex
