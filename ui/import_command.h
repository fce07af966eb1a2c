// "Import Video Clip": a media file becomes a new clip of an arrangement, in the window and on the command
// line alike.
#pragma once

#include <string>

#include "model/clip.h"

namespace corvex {

/// Imports `path` as a new clip of `container` that starts at its current time on lane 0, lengthening the
/// container when the clip reaches past its end. The result flags of the change; 0 when nothing was added,
/// with `reason` saying why.
int ImportClipInto(Clip& container, const std::string& path, std::string* reason);

}  // namespace corvex
