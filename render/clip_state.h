// What the renderer keeps of each clip between frames: the picture size its effect chain worked on, the
// source time of the frame it holds, the lanes of an arrangement and the arrangement's progress line.
#pragma once

#include <cstdint>
#include <limits>
#include <mutex>
#include <string>

#include "model/clip.h"
#include "platform/geometry.h"

namespace corvex {

/// The renderer's state of one clip. Everything but the status line is touched by the worker alone.
struct ClipRenderState : RendererState {
  /// The rectangle of the work picture the effect chain ran on; the destination maps from it.
  Rect work;
  /// The source time of the frame now in the clip's source frame.
  std::int64_t last_source_time = std::numeric_limits<std::int64_t>::min();
  /// The number of lanes the last composition of an arrangement found: its highest lane + 1.
  std::int64_t lane_count = 0;

  /// The arrangement's progress line; the worker writes it and the page reads it.
  void SetStatus(std::string text);
  std::string Status() const;

 private:
  mutable std::mutex status_mutex_;
  std::string status_;
};

/// The renderer's state of `clip`, made at the first use.
ClipRenderState& RenderStateOf(Clip& clip);
/// The arrangement's progress line; empty before anything was composed.
std::string StatusTextOf(const Clip& clip);
/// The work rectangle of the last composition of `clip`; empty before.
Rect WorkRectOf(const Clip& clip);

}  // namespace corvex
