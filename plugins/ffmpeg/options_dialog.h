// The options dialog of an FFmpeg writer.
#pragma once

#include "writer_options.h"

namespace corvex::ffw {

/// Shows the options of `options` in a modal dialog titled `title`. True (with `options` changed) on OK;
/// false, leaving them as they were, on Cancel. Needs a QApplication.
bool RunOptionsDialog(const char* title, WriterOptions& options);

}  // namespace corvex::ffw
