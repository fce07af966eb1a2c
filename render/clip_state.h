// What the renderer keeps of each clip between frames: the picture size its effect chain worked on, the
// source time of the frame it holds, the seconds of sound it holds, the lanes of an arrangement and the
// arrangement's progress line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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
  /// The composite is still to be cleared for the composition under way: the first picture drawn into it
  /// clears it as it draws.
  bool clear_pending = false;
};

/// The seconds of sound a media clip keeps between intervals: ten blocks of one second of its source in the
/// source's own format, six of them (the active ones) the window that starts at the whole second at or before
/// the clip's current time.
struct AudioBlockCache {
  static constexpr int kBlocks = 10;
  static constexpr int kWindowBlocks = 6;
  /// The start of a block that holds nothing (0x80000000).
  static constexpr std::int32_t kEmpty = std::numeric_limits<std::int32_t>::min();

  struct Block {
    /// The local time (ms) of the second the block holds, or kEmpty.
    std::int32_t start = kEmpty;
    /// One second of the source; made once, at the source's block size.
    std::vector<std::uint8_t> data;
  };

  std::array<Block, kBlocks> blocks;
  /// The size the blocks were made for (0 before the first load).
  std::size_t block_bytes = 0;
  /// The source whose seconds the blocks hold; it is only compared, never read through.
  const MediaSource* source = nullptr;
  /// The window in time order: entry k holds the second that starts at window_base + 1,000 × k.
  std::array<Block*, kWindowBlocks> active{};
  int active_count = 0;
  /// The clip's current time rounded down to a whole second, and the current time itself, at the last load.
  std::int32_t window_base = 0;
  std::int32_t load_time = 0;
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
  /// A media clip's seconds of sound; empty until the mixer first loads the clip.
  AudioBlockCache audio;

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
