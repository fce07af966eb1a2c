// The desktop's knowledge of Corvex projects: a MIME type for ".tap" files and a desktop entry that opens
// them with the program.
#pragma once

#include <string>

namespace corvex {

/// Registers ".tap" files with the desktop: a MIME type and a desktop entry under the user's data folder
/// that open them with `program`. Failures are ignored. Returns true when the files are in place.
bool RegisterProjectType(const std::string& program);

}  // namespace corvex
