// Whether a window system can be used, found out before the application object is made: Qt gives up on
// an unusable one by aborting the whole process, with a message that names the wrong cause.
#pragma once

#include <string>

namespace corvex {

/// True when a GUI application can start here. Otherwise false, with what was tried in `what` (the
/// display or platform named, or empty when none is named at all). The attempt runs in a child process,
/// so a window system that makes Qt abort costs only the child.
bool CanOpenDisplay(std::string* what);

}  // namespace corvex
