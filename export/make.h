// The make loop: every frame of a make range composed and mixed, in time order, and handed to a writer. The
// writer writes a temporary file beside the target, which takes the target's place only when the make is
// made; a make that fails leaves the target as it was.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "export/corvex_export.h"
#include "model/clip.h"

namespace corvex {

/// What the made file says about itself; an empty text leaves the writer's own default.
struct MakeDescription {
  std::string title;
  std::string author;
  std::string copyright;
  std::string comment;
};

/// The description of a make of `root` from the output information of the settings: the project's name as
/// its title, and the author, copyright and comment texts, when the settings say tags are written.
MakeDescription DescriptionFromSettings(const Clip& root);

/// What one make makes.
struct MakeRequest {
  std::string output;      ///< the file to make
  std::int32_t start = 0;  ///< the range, ms
  std::int32_t end = 0;
  int fps = 15;
  bool video = true;
  bool audio = true;
  MakeDescription description;
  /// Only frames first_frame … end_frame − 1 of the whole make, at the times and with the sound the whole
  /// make gives them, so that a make cut into pieces joins into what one run makes; end_frame < 0 means
  /// the last frame.
  std::int64_t first_frame = 0;
  std::int64_t end_frame = -1;
  /// Whether a make stopped after writing output keeps what it wrote. The window keeps it, as a user who
  /// stops a long make expects; a headless make that was interrupted is a failed one.
  bool keep_when_stopped = true;
  /// Called on the making thread after each frame with the frames done and the frames to do.
  std::function<void(std::int64_t done, std::int64_t total)> on_frame;
};

/// How a make ended.
struct MakeOutcome {
  bool made = false;        ///< the output was written and now stands at its place
  std::int64_t frames = 0;  ///< frames handed to the writer
  std::string reason;       ///< why it was not made, in one line
  bool stopped = false;     ///< the stop flag ended it early
};

/// Frames `first` … `end` − 1 of a make of `total` frames, from the command line's "FIRST:END"; nothing
/// when the text is not two whole numbers around a colon.
struct FrameSpan {
  std::int64_t first = 0;
  std::int64_t end = 0;
};
std::optional<FrameSpan> ParseFrameSpan(const std::string& text);

/// Runs the make of `request` on `root` through `writer`, frame by frame, until the range ends or `stop`
/// is set (checked between frames; non-zero stops). A stopped make that wrote output counts as made unless
/// the request says otherwise. Every write and the close are checked: a failure stops the make, closes the
/// writer and leaves the target as it was.
MakeOutcome RunMake(Clip& root, OutputWriter& writer, const MakeRequest& request,
                    const std::atomic<int>* stop = nullptr);

}  // namespace corvex
