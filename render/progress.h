// The progress line of an arrangement: what the compositor and the mixer are doing, clip by clip.
#pragma once

#include <cstdio>

#include "app/global_settings.h"
#include "app/ids.h"
#include "model/clip.h"
#include "render/clip_state.h"

namespace corvex {

/// Progress lines go to the arrangement's status line only while the status display is on, so that an
/// ordinary composition formats nothing.
class Progress {
 public:
  explicit Progress(Clip& arrangement)
      : status_(RenderStateOf(arrangement)), on_(Settings().Flag(pref::kShowStatusMessages)) {}
  void ForClip(const Clip& clip) {
    if (!on_) return;
    std::snprintf(buffer_, sizeof buffer_, "%s: %s", Text(kTextProcessing).c_str(), clip.Name().c_str());
    status_.SetStatus(buffer_);
  }
  void Step(StringId step, const Clip& clip) {
    if (!on_) return;
    std::snprintf(buffer_, sizeof buffer_, "%s: %s %s", Text(kTextProcessing).c_str(), Text(step).c_str(),
                  clip.Name().c_str());
    status_.SetStatus(buffer_);
  }
  void Master(StringId effect_type) {
    if (!on_) return;
    std::snprintf(buffer_, sizeof buffer_, "%s: -> Master -> %s", Text(kTextProcessing).c_str(),
                  Text(effect_type).c_str());
    status_.SetStatus(buffer_);
  }

 private:
  ClipRenderState& status_;
  bool on_;
  char buffer_[600] = {};
};

}  // namespace corvex
