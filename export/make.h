// The make loop: every frame of a make range composed and mixed, in time order, and handed to a writer. The
// writer writes a temporary file beside the target, which takes the target's place only when the make is
// made; a make that fails leaves the target as it was.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "export/corvex_export.h"
#include "model/clip.h"

namespace corvex {

/// What one make makes.
struct MakeRequest {
  std::string output;      ///< the file to make
  std::int32_t start = 0;  ///< the range, ms
  std::int32_t end = 0;
  int fps = 15;
  bool video = true;
  bool audio = true;
};

/// How a make ended.
struct MakeOutcome {
  bool made = false;        ///< the output was written and now stands at its place
  std::int64_t frames = 0;  ///< frames handed to the writer
  std::string reason;       ///< why it was not made, in one line
};

/// Runs the make of `request` on `root` through `writer`, frame by frame, until the range ends or `stop`
/// is set (checked between frames). A stopped make that wrote output counts as made. Every write and the
/// close are checked: a failure stops the make, closes the writer and leaves the target as it was.
MakeOutcome RunMake(Clip& root, OutputWriter& writer, const MakeRequest& request,
                    const std::atomic<bool>* stop = nullptr);

}  // namespace corvex
